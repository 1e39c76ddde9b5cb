#include "host/platform/store.hpp"

#include <sqlite3.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

namespace dread {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMemoryPath = ":memory:";

// A commit waits this long for another writer (a tool poking at the file) before giving up
// and retrying at the next commit; longer would stall a frame.
constexpr int kBusyTimeoutMs = 200;

// Floats are stored as their IEEE-754 bit pattern in an INTEGER: exact for every value, and
// unlike REAL it keeps NaN (SQLite turns a bound NaN into NULL) and the sign of -0.0.
constexpr std::string_view kTagInt = "int";
constexpr std::string_view kTagFloat = "float";
constexpr std::string_view kTagString = "string";

// `value` has no declared type, so SQLite keeps each value in the storage class it was bound with.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";

bool sameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  // Bitwise, so 0.0f -> -0.0f is a change and rewriting the same NaN is not.
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

std::string_view columnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  if (text == nullptr) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))};
}

// Runs a statement that returns no rows (or whose rows don't matter).
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

bool pathExists(const fs::path& p) {
  std::error_code ec;
  // symlink_status: a dangling symlink still occupies the name.
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

}  // namespace

Store::Store(std::string path, std::function<void(std::string_view)> warn)
    : path_(std::move(path)), warn_(std::move(warn)) {
  OpenResult result{Open::Failed, {}};
  if (path_ == kMemoryPath) {
    result = openMemory();
  } else {
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
      result = {Open::Failed, "cannot create " + parent.string() + ": " + ec.message()};
    } else if (auto foreign = foreignFile(path_)) {
      result = {Open::Failed, *foreign + "; it is left as it is"};
    } else {
      result = openFile();
    }
    if (result.status == Open::Damaged) {
      closeDb();
      std::string moveError;
      if (auto moved = moveAside(moveError)) {
        report("preferences file " + path_ + " is damaged (" + result.reason + "); moved it to " +
               *moved + " and started fresh preferences");
        result = openFile();
      } else {
        result = {Open::Failed, "it is damaged (" + result.reason + ") and could not be moved aside: " +
                                    moveError};
      }
    }
    if (result.status != Open::Ok) {
      closeDb();
      report("cannot open preferences file " + path_ + ": " + result.reason +
             "; preferences will not be saved this session");
      result = openMemory();
    }
  }
  if (result.status != Open::Ok) {
    // Only an in-memory SQLite that cannot start (out of memory) gets here. The map still works;
    // commit() keeps changes pending.
    closeDb();
    report("cannot start an in-memory preferences database: " + result.reason);
  }
  // Everything read from the file counts as what the writer has.
  for (auto& [key, slot] : slots_) slot.sent = slot.value;
  if (db_) startWriter();
}

Store::~Store() {
  try {
    commit();
  } catch (...) {
    // A throwing warn callback must not take the process down from a destructor.
  }
  stopWriter();
  closeDb();
}

std::optional<std::string> Store::foreignFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == sizeof header && std::string_view(header, sizeof header) == std::string_view("SQLite format 3\0", 16))
    return std::nullopt;
  return path + " is not a preferences store (no SQLite header)";
}

Store::OpenResult Store::openFile() {
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    closeDb();
    return {Open::Failed, reason};
  }
  return loadAndPrepare(false);
}

Store::OpenResult Store::openMemory() {
  const int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = sqlite3_errstr(rc);
    closeDb();
    return {Open::Failed, reason};
  }
  return loadAndPrepare(true);
}

Store::OpenResult Store::classify(int rc) const {
  const int primary = rc & 0xff;
  const Open status = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? Open::Damaged : Open::Failed;
  return {status, sqlite3_errmsg(db_)};
}

// Checks that the file holds our table and nothing else, reads every row into the map, then
// sets up journaling and the statements commit() uses.
Store::OpenResult Store::loadAndPrepare(bool memory) {
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Closing the last connection checkpoints the WAL into the main file. Until the file has proved
  // to be ours, that would overwrite what is about to be moved aside (a stray WAL beside garbage).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  bool hasTable = false;
  {
    Statement schema(db_, "SELECT type, name FROM sqlite_master");
    if (schema.rc != SQLITE_OK) return classify(schema.rc);
    int rc;
    while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
      const std::string_view type = columnText(schema.stmt, 0), name = columnText(schema.stmt, 1);
      if (name.starts_with("sqlite_")) continue;  // SQLite's own bookkeeping
      if (type == "table" && name == "prefs") {
        hasTable = true;
        continue;
      }
      return {Open::Damaged, "unexpected " + std::string(type) + " '" + std::string(name) + "'"};
    }
    if (rc != SQLITE_DONE) return classify(rc);
  }

  if (hasTable) {
    {
      // Same columns in the same order, keyed by `key`: anything else was not written by us and
      // INSERT OR REPLACE would misbehave on it.
      Statement info(db_, "SELECT name, pk FROM pragma_table_info('prefs')");
      if (info.rc != SQLITE_OK) return classify(info.rc);
      const std::string_view expected[] = {"key", "type", "value"};
      size_t n = 0;
      int rc;
      bool ok = true;
      while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
        const bool isKey = n == 0;
        if (n >= std::size(expected) || columnText(info.stmt, 0) != expected[n] ||
            (sqlite3_column_int(info.stmt, 1) == 1) != isKey)
          ok = false;
        ++n;
      }
      if (rc != SQLITE_DONE) return classify(rc);
      if (!ok || n != std::size(expected)) return {Open::Damaged, "table 'prefs' has the wrong columns"};
    }
    {
      // Corruption in pages the load below never visits (free list, index interiors) shows here.
      Statement check(db_, "PRAGMA quick_check");
      if (check.rc != SQLITE_OK) return classify(check.rc);
      const int rc = sqlite3_step(check.stmt);
      if (rc != SQLITE_ROW) return classify(rc);
      const std::string_view verdict = columnText(check.stmt, 0);
      if (verdict != "ok") return {Open::Damaged, std::string(verdict)};
    }
    {
      Statement rows(db_, "SELECT key, type, value FROM prefs");
      if (rows.rc != SQLITE_OK) return classify(rows.rc);
      int rc;
      while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
        std::string key(columnText(rows.stmt, 0));
        const std::string_view tag = columnText(rows.stmt, 1);
        const bool textKey = sqlite3_column_type(rows.stmt, 0) == SQLITE_TEXT;
        const int valueType = sqlite3_column_type(rows.stmt, 2);
        const sqlite3_int64 number = valueType == SQLITE_INTEGER ? sqlite3_column_int64(rows.stmt, 2) : 0;
        if (textKey && tag == kTagInt && valueType == SQLITE_INTEGER &&
            number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
          slot(key).value = static_cast<int32_t>(number);
        } else if (textKey && tag == kTagFloat && valueType == SQLITE_INTEGER && number >= 0 &&
                   number <= std::numeric_limits<uint32_t>::max()) {
          slot(key).value = std::bit_cast<float>(static_cast<uint32_t>(number));
        } else if (textKey && tag == kTagString && valueType == SQLITE_TEXT) {
          slot(key).value = std::string(columnText(rows.stmt, 2));
        } else {
          slots_.clear();
          return {Open::Damaged, "unreadable row for key '" + key + "'"};
        }
      }
      if (rc != SQLITE_DONE) {
        slots_.clear();
        return classify(rc);
      }
    }
  }

  if (!memory) {
    // WAL with synchronous=NORMAL: a commit is complete once its frames are in the WAL, which is
    // in the OS page cache by the time COMMIT returns, so a process killed at any moment leaves
    // every completed commit readable (the next open replays the WAL). Power loss can drop the last
    // few commits but never tears the file. It also means no fsync per commit, so committing at the
    // end of a frame stays cheap, and a reader (a second Store, a tool) never blocks the game.
    Statement mode(db_, "PRAGMA journal_mode=WAL");
    if (mode.rc != SQLITE_OK) return classify(mode.rc);
    const int rc = sqlite3_step(mode.stmt);
    if (rc != SQLITE_ROW) return classify(rc);
    if (columnText(mode.stmt, 0) != "wal") {
      // Some file systems cannot do WAL; the rollback journal is still crash-safe with FULL.
      if (int rc2 = exec(db_, "PRAGMA synchronous=FULL"); rc2 != SQLITE_OK) return classify(rc2);
    } else if (int rc2 = exec(db_, "PRAGMA synchronous=NORMAL"); rc2 != SQLITE_OK) {
      return classify(rc2);
    }
  }
  if (!hasTable) {
    if (int rc = exec(db_, kCreateTable); rc != SQLITE_OK) return classify(rc);
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } prepared[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&end_, "COMMIT"},
      {&upsert_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
  };
  for (const auto& p : prepared) {
    if (int rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr); rc != SQLITE_OK)
      return classify(rc);
  }
  return {Open::Ok, {}};
}

std::optional<std::string> Store::moveAside(std::string& error) {
  // The WAL and rollback journal belong to the damaged file: left behind, SQLite would replay
  // them into the fresh database. The -shm index is rebuilt from the WAL, so it can just go.
  static constexpr const char* kCompanions[] = {"-wal", "-journal"};
  std::string dest;
  for (int n = 0;; ++n) {
    if (n == 10000) {
      error = "every " + path_ + ".damaged name up to .9999 is taken";
      return std::nullopt;
    }
    dest = path_ + ".damaged";
    if (n > 0) dest.append(".").append(std::to_string(n));
    bool taken = pathExists(dest);
    for (const char* suffix : kCompanions) taken = taken || pathExists(dest + suffix);
    if (!taken) break;
  }
  // Check-then-rename is racy against another process creating the same name; only one game
  // runs per profile, and the window is microseconds.
  std::error_code ec;
  fs::rename(path_, dest, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : kCompanions) {
    if (pathExists(path_ + suffix)) fs::rename(path_ + suffix, dest + suffix, ec);
  }
  fs::remove(path_ + "-shm", ec);
  return dest;
}

void Store::closeDb() {
  for (sqlite3_stmt** stmt : {&begin_, &end_, &upsert_, &erase_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Store::report(std::string_view line) const {
  if (warn_) {
    warn_(line);
  } else {
    std::fprintf(stderr, "dread: %.*s\n", static_cast<int>(line.size()), line.data());
  }
}

Store::Slot* Store::find(std::string_view key) {
  const auto it = slots_.find(key);
  return it == slots_.end() ? nullptr : &it->second;
}

const Store::Slot* Store::find(std::string_view key) const {
  const auto it = slots_.find(key);
  return it == slots_.end() ? nullptr : &it->second;
}

// The slot of `key`, made present; a key seen for the first time costs its one allocation here.
Store::Slot& Store::slot(std::string_view key) {
  Slot* s = find(key);
  if (!s) {
    auto [it, added] = slots_.emplace(std::string(key), Slot{});
    s = &it->second;
    s->key = &it->first;
  }
  s->present = true;
  return *s;
}

namespace {
bool differs(bool present, const PrefValue& value, const std::optional<PrefValue>& sent) {
  return present ? !sent || !sameValue(*sent, value) : sent.has_value();
}
}  // namespace

void Store::touched(Slot& s, bool wasChanged) {
  sortedStale_ = true;
  const bool isChanged = differs(s.present, s.value, s.sent);
  if (isChanged != wasChanged) isChanged ? ++dirtyCount_ : --dirtyCount_;
  if (isChanged && !s.listed) {
    s.listed = true;
    changed_.push_back(&s);
  }
}

bool Store::HasKey(std::string_view key) const {
  const Slot* s = find(key);
  return s && s->present;
}

int32_t Store::GetInt(std::string_view key, int32_t fallback) const {
  const Slot* s = find(key);
  const auto* v = s && s->present ? std::get_if<int32_t>(&s->value) : nullptr;
  return v ? *v : fallback;
}

float Store::GetFloat(std::string_view key, float fallback) const {
  const Slot* s = find(key);
  const auto* v = s && s->present ? std::get_if<float>(&s->value) : nullptr;
  return v ? *v : fallback;
}

std::string Store::GetString(std::string_view key, std::string fallback) const {
  const Slot* s = find(key);
  const auto* v = s && s->present ? std::get_if<std::string>(&s->value) : nullptr;
  return v ? *v : fallback;
}

void Store::SetInt(std::string_view key, int32_t v) { set(key, PrefValue(v)); }
void Store::SetFloat(std::string_view key, float v) { set(key, PrefValue(v)); }
void Store::SetString(std::string_view key, std::string v) { set(key, PrefValue(std::move(v))); }

// A key already seen costs one hash lookup and no allocation (for numbers).
void Store::set(std::string_view key, PrefValue v) {
  Slot* found = find(key);
  if (found && found->present && sameValue(found->value, v)) {
    if (onWrite) onWrite(*found->key, found->value, false);
    return;
  }
  const bool wasChanged = found && differs(found->present, found->value, found->sent);
  Slot& s = found ? *found : slot(key);
  s.present = true;
  s.value = std::move(v);
  touched(s, wasChanged);
  if (onWrite) onWrite(*s.key, s.value, true);
}

void Store::DeleteKey(std::string_view key) {
  Slot* s = find(key);
  if (!s || !s->present) return;
  const bool wasChanged = differs(s->present, s->value, s->sent);
  s->present = false;
  s->value = PrefValue{};
  touched(*s, wasChanged);
}

bool Store::dirty() const { return dirtyCount_ > 0 || writerFailed_; }

void Store::handOff() { pass(false); }

void Store::pass(bool wait) {
  if (dirtyCount_ == 0) return;
  if (!writer_.joinable()) {
    // No database to write to: the changes stay in memory; commit() says so.
    for (Slot* slot : changed_) {
      Slot& s = *slot;
      s.listed = false;
      if (s.present) s.sent = s.value; else s.sent.reset();
    }
    changed_.clear();
    dirtyCount_ = 0;
    writerFailed_ = true;
    return;
  }
  {
    // While the writer takes the last hand-off, this frame's changes wait for the next frame
    // rather than the frame waiting for the writer.
    std::unique_lock lock(mutex_, std::defer_lock);
    if (wait) {
      lock.lock();
    } else if (!lock.try_lock()) {
      return;
    }
    for (Slot* slot : changed_) {
      Slot& s = *slot;
      s.listed = false;
      if (!differs(s.present, s.value, s.sent)) continue;
      if (s.present) {
        s.sent = s.value;
      } else {
        s.sent.reset();
      }
      s.queued = s.sent;
      if (!s.inInbox) {
        s.inInbox = true;
        inbox_.push_back(&s);
      }
    }
    ++handed_;
  }
  changed_.clear();
  dirtyCount_ = 0;
  wake_.notify_one();
}

void Store::commit() {
  pass(true);
  std::string error;
  if (!writer_.joinable()) {
    if (!writerFailed_) return;
    error = "no database";
  } else {
    std::unique_lock lock(mutex_);
    if (written_ == handed_ && !failing_) {
      writerFailed_ = false;
      return;
    }
    // Whatever the writer still holds gets one attempt now rather than at its next retry.
    const uint64_t attempt = attempts_;
    retryNow_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return attempts_ > attempt && written_ == handed_; });
    error = writerError_;
  }
  writerFailed_ = !error.empty();
  if (error.empty()) {
    lastError_.clear();
    return;
  }
  if (error != lastError_) {
    lastError_ = error;
    report("could not save preferences to " + path_ + ": " + error + "; changes are kept for the next commit");
  }
}

void Store::startWriter() {
  writer_ = std::thread([this] { writerLoop(); });
}

void Store::stopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

// A failed commit is retried on this timer as well as at the next hand-off or commit(), so a lock
// that another process lets go of is noticed without new changes.
constexpr auto kRetryDelay = std::chrono::milliseconds(250);

void Store::writerLoop() {
  Carry carry;  // changes not yet on disk, newest value per key
  std::vector<Change> taking;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto ready = [&] { return stop_ || retryNow_ || !inbox_.empty(); };
    if (carry.empty()) {
      wake_.wait(lock, ready);
    } else {
      wake_.wait_for(lock, kRetryDelay, ready);
    }
    for (Slot* slot : inbox_) {
      taking.push_back(Change{slot->key, std::move(slot->queued)});
      slot->inInbox = false;
    }
    inbox_.clear();
    const uint64_t upTo = handed_;
    const bool stopping = stop_;
    retryNow_ = false;
    lock.unlock();

    for (Change& c : taking) carry.insert_or_assign(c.key, std::move(c.value));
    taking.clear();
    std::string error;
    if (!carry.empty()) {
      try {
        error = write(carry);
      } catch (const std::exception& e) {
        error = e.what();
      }
      if (error.empty()) carry.clear();
    }

    lock.lock();
    written_ = upTo;
    ++attempts_;
    failing_ = !error.empty();
    writerError_ = std::move(error);
    done_.notify_all();
    if (stopping && inbox_.empty()) return;
  }
}

// One transaction for every change the writer holds; returns the error, or "" once it has
// committed. SQLite's automatic checkpoint runs inside COMMIT, so on this thread too.
std::string Store::write(const Carry& carry) {
  // Runs one step and resets; the error message is taken before anything else can replace it.
  std::string error;
  const auto run = [&](sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  };
  if (!run(begin_)) return error;

  bool ok = true;
  for (const auto& [keyPtr, value] : carry) {
    const std::string& key = *keyPtr;
    sqlite3_stmt* stmt = value ? upsert_ : erase_;
    // SQLITE_STATIC: key and value outlive the step, and run() clears the bindings after it.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
      std::string_view tag;
      if (const auto* i = std::get_if<int32_t>(&*value)) {
        tag = kTagInt;
        sqlite3_bind_int64(stmt, 3, *i);
      } else if (const auto* f = std::get_if<float>(&*value)) {
        tag = kTagFloat;
        sqlite3_bind_int64(stmt, 3, std::bit_cast<uint32_t>(*f));
      } else {
        tag = kTagString;
        const auto& str = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
      }
      sqlite3_bind_text(stmt, 2, tag.data(), static_cast<int>(tag.size()), SQLITE_STATIC);
    }
    if (!(ok = run(stmt))) break;
  }
  if (ok && run(end_)) return {};

  // Some errors (disk full, I/O) already roll back; others leave the transaction open.
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  return error;
}

const std::map<std::string, PrefValue, std::less<>>& Store::values() const {
  if (sortedStale_) {
    sorted_.clear();
    for (const auto& [key, s] : slots_)
      if (s.present) sorted_.emplace(key, s.value);
    sortedStale_ = false;
  }
  return sorted_;
}

const std::string& Store::path() const { return path_; }

std::string Store::defaultPath() {
  // The XDG base directory rules ignore empty and relative values.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return (fs::path(xdg) / "dread" / "prefs.db").string();
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return (fs::path(home) / ".local" / "share" / "dread" / "prefs.db").string();
  return "prefs.db";
}

}  // namespace dread
