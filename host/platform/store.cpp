#include "host/platform/store.hpp"

#include <sqlite3.h>

#include <pthread.h>
#include <unistd.h>
#include <sched.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace dread {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMemoryPath = ":memory:";

// A commit waits this long for another writer (a tool poking at the file) before giving up
// and retrying at the next commit; longer would stall a frame.
constexpr int kBusyTimeoutMs = 200;
// Opening waits longer: another run may be creating or converting the same file right now.
constexpr int kOpenBusyTimeoutMs = 2000;

// Floats are stored as their IEEE-754 bit pattern in an INTEGER: exact for every value, and
// unlike REAL it keeps NaN (SQLite turns a bound NaN into NULL) and the sign of -0.0.
constexpr std::string_view kTagInt = "int";
constexpr std::string_view kTagFloat = "float";
constexpr std::string_view kTagString = "string";

// `value` has no declared type, so SQLite keeps each value in the storage class it was bound with.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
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

// The file and its folder both: SQLite makes its journal beside the file.
bool writable(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return ::access(path.c_str(), W_OK) == 0 && ::access(parent.empty() ? "." : parent.c_str(), W_OK) == 0;
}

// A file: URI that opens `path` read-only without locks or journal files.
std::string readOnlyUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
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
      notSaved_ = "it could not be opened (" + result.reason + ")";
      result = openMemory();
    } else if (readOnly_) {
      report("preferences file " + path_ + " is read-only: its " + std::to_string(slots_.size()) +
             (slots_.size() == 1 ? " value is" : " values are") + " read, and changes will not be saved");
      notSaved_ = "the file is read-only";
    }
  }
  if (result.status != Open::Ok) {
    // Only an in-memory SQLite that cannot start (out of memory) gets here. The map still works;
    // commit() keeps changes pending.
    closeDb();
    report("cannot start an in-memory preferences database: " + result.reason);
  }
  // Everything read from the file counts as what the writer has.
  for (Slot& s : slots_) {
    s.sent = s.value;
    s.sentPresent = s.present;
  }
  // A read-only file has no writer: changes stay in memory, and commit() and save() say so.
  if (db_ && !readOnly_) startWriter();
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
  OpenResult result{Open::Failed, {}};
  // Another run opening the same file can make it busy in ways the busy handler does not wait
  // out (two connections both upgrading their locks, a switch to WAL): the whole open is tried
  // again until the open's time is up.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      closeDb();
      return {Open::Failed, reason};
    }
    result = loadAndPrepare(false);
    if (!result.busy || std::chrono::steady_clock::now() > until) break;
    closeDb();
    slots_.clear();
    keys_.clear();
    table_.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (result.status != Open::Failed || !pathExists(path_) || writable(path_)) return result;
  // A file we may not write (read-only media, no permission): SQLite cannot make the journal
  // files it needs even to read, so the file is read as it stands, and nothing is written.
  closeDb();
  if (sqlite3_open_v2(readOnlyUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    closeDb();
    return result;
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
  return {status, sqlite3_errmsg(db_), primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

// Reads the table (creating it when the file has none), sets up journaling and the statements
// commit() uses. A read-only file is read and gets no statements.
Store::OpenResult Store::loadAndPrepare(bool memory) {
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
  // Closing the last connection checkpoints the WAL into the main file. Until the file has proved
  // to be ours, that would overwrite what is about to be moved aside (a stray WAL beside garbage).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  readOnly_ = !memory && sqlite3_db_readonly(db_, "main") == 1;

  bool hasTable = false;
  OpenResult loaded = loadTable(hasTable);
  if (loaded.status != Open::Ok) return loaded;

  if (!memory && !readOnly_) {
    // WAL with synchronous=NORMAL: a commit is complete once its frames are in the WAL, which is
    // in the OS page cache by the time COMMIT returns, so a process killed at any moment leaves
    // every completed commit readable (the next open replays the WAL). Power loss can drop the last
    // few commits but never tears the file. It also means no fsync per commit, so committing at the
    // end of a frame stays cheap, and a reader (a second Store, a tool) never blocks the game.
    // Switching a file to WAL needs it to itself for a moment: another run opening the same file
    // can make it busy, which the busy handler does not always wait out.
    std::string mode;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyTimeoutMs);;) {
      Statement wal(db_, "PRAGMA journal_mode=WAL");
      int rc = wal.rc == SQLITE_OK ? sqlite3_step(wal.stmt) : wal.rc;
      if (rc == SQLITE_ROW) {
        mode = columnText(wal.stmt, 0);
        break;
      }
      if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return classify(rc);
      if (std::chrono::steady_clock::now() > until) return classify(rc);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (mode != "wal") {
      // Some file systems cannot do WAL; the rollback journal is still crash-safe with FULL.
      if (int rc2 = exec(db_, "PRAGMA synchronous=FULL"); rc2 != SQLITE_OK) return classify(rc2);
    } else if (int rc2 = exec(db_, "PRAGMA synchronous=NORMAL"); rc2 != SQLITE_OK) {
      return classify(rc2);
    }
  }
  if (!hasTable && !readOnly_) {
    // Another run may create the table between our look and this: IF NOT EXISTS under the write
    // lock makes the second creator a no-op, and what the first one stored meanwhile is read.
    int rc = exec(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = exec(db_, kCreateTable);
    if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
      const OpenResult failed = classify(rc);
      if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
      return failed;
    }
    loaded = loadTable(hasTable);
    if (loaded.status != Open::Ok) return loaded;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (readOnly_) return {Open::Ok, {}};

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

// Checks that the file holds our table and nothing else and reads every row into the map.
Store::OpenResult Store::loadTable(bool& hasTable) {
  hasTable = false;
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
      const auto load = [&](std::string_view key, PrefValue value) {
        Slot& s = slots_[slot(key)];
        s.value = std::move(value);
        s.present = true;
      };
      const auto forget = [&] {
        slots_.clear();
        keys_.clear();
        table_.clear();
      };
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
          load(key, static_cast<int32_t>(number));
        } else if (textKey && tag == kTagFloat && valueType == SQLITE_INTEGER && number >= 0 &&
                   number <= std::numeric_limits<uint32_t>::max()) {
          load(key, std::bit_cast<float>(static_cast<uint32_t>(number)));
        } else if (textKey && tag == kTagString && valueType == SQLITE_TEXT) {
          load(key, std::string(columnText(rows.stmt, 2)));
        } else {
          forget();
          return {Open::Damaged, "unreadable row for key '" + key + "'"};
        }
      }
      if (rc != SQLITE_DONE) {
        forget();
        return classify(rc);
      }
    }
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

// ---- keys ----------------------------------------------------------------------

namespace {

// Short keys hash eight bytes at a time; not meant to resist chosen collisions (keys come from
// the game and its playtests, and a collision costs a probe, not correctness).
uint64_t hashKey(std::string_view key) {
  const char* p = key.data();
  size_t n = key.size();
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  const auto mix = [&](uint64_t w) { h = std::rotl((h ^ w) * 0xff51afd7ed558ccdull, 31); };
  // Fixed-size loads only: a memcpy of a variable length is a library call that costs more than
  // the rest of the hash.
  const auto load = [](const char* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return static_cast<uint64_t>(word);
  };
  if (n >= 8) {
    for (; n > 8; p += 8, n -= 8) mix(load(p, uint64_t{}));
    mix(load(p + n - 8, uint64_t{}));  // the last eight bytes, overlapping what came before
  } else if (n >= 4) {
    mix(load(p, uint32_t{}) | load(p + n - 4, uint32_t{}) << 32);
  } else if (n > 0) {
    mix(static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
        static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
  }
  // Keys often differ only in their last characters: the finaliser spreads every bit over the
  // low bits that pick a table entry.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

// Keys of up to 16 bytes compare with two overlapping fixed-size loads instead of a memcmp call.
bool sameKey(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const auto word = [](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  if (n >= 8 && n <= 16)
    return word(a.data()) == word(b.data()) && word(a.data() + n - 8) == word(b.data() + n - 8);
  return a == b;
}

struct Interned {
  std::mutex mutex;
  std::deque<std::string> names;
  std::unordered_map<std::string_view, uint32_t> ids;
};

Interned& interned() {
  static Interned* table = new Interned;  // outlives every static PrefKey's users
  return *table;
}

}  // namespace

PrefKey::PrefKey(std::string_view name) {
  Interned& table = interned();
  std::lock_guard lock(table.mutex);
  if (auto it = table.ids.find(name); it != table.ids.end()) {
    id_ = it->second;
    name_ = &table.names[id_];
    return;
  }
  id_ = static_cast<uint32_t>(table.names.size());
  name_ = &table.names.emplace_back(name);
  table.ids.emplace(*name_, id_);
}

uint32_t Store::find(std::string_view key, uint64_t hash) const {
  if (table_.empty()) return kNone;
  const size_t mask = table_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t index = table_[i];
    if (index == kNone) return kNone;
    const Slot& s = slots_[index];
    if (s.hash == hash && sameKey(*s.key, key)) return index;
  }
}

uint32_t Store::find(std::string_view key) const { return find(key, hashKey(key)); }

// Half full at most, so a probe usually ends at its first entry.
void Store::grow() {
  std::vector<uint32_t> table(std::max<size_t>(64, table_.size() * 2), kNone);
  const size_t mask = table.size() - 1;
  for (uint32_t index = 0; index < slots_.size(); ++index) {
    size_t i = slots_[index].hash & mask;
    while (table[i] != kNone) i = (i + 1) & mask;
    table[i] = index;
  }
  table_ = std::move(table);
}

// A key seen for the first time costs its one allocation here.
uint32_t Store::slot(std::string_view key) {
  const uint64_t hash = hashKey(key);
  if (const uint32_t index = find(key, hash); index != kNone) return index;
  const auto index = static_cast<uint32_t>(slots_.size());
  slots_.push_back(Slot{&keys_.emplace_back(key), hash, {}, {}});
  // Every slot may change in one frame: the list of changes grows with the keys, never inside a write.
  if (changed_.capacity() < slots_.size()) changed_.reserve(slots_.capacity());
  if (slots_.size() * 2 > table_.size()) {
    grow();
  } else {
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i] != kNone) i = (i + 1) & mask;
    table_[i] = index;
  }
  return index;
}

uint32_t Store::find(const PrefKey& key) const {
  if (key.id() < byId_.size() && byId_[key.id()] != kNone) return byId_[key.id()];
  // Only a key this store holds is remembered, so a read never adds a slot.
  const uint32_t index = find(key.name());
  if (index != kNone) {
    if (key.id() >= byId_.size()) byId_.resize(key.id() + 1, kNone);
    byId_[key.id()] = index;
  }
  return index;
}

uint32_t Store::slot(const PrefKey& key) {
  if (key.id() < byId_.size() && byId_[key.id()] != kNone) return byId_[key.id()];
  const uint32_t index = slot(key.name());
  if (key.id() >= byId_.size()) byId_.resize(key.id() + 1, kNone);
  byId_[key.id()] = index;
  return index;
}

const PrefValue* Store::present(uint32_t index) const {
  return index != kNone && slots_[index].present ? &slots_[index].value : nullptr;
}

// ---- reads and writes ------------------------------------------------------------

namespace {

bool differs(bool present, const PrefValue& value, bool sentPresent, const PrefValue& sent) {
  return present ? !sentPresent || !sameValue(sent, value) : sentPresent;
}

template <class T>
T valueOr(const PrefValue* v, T fallback) {
  const T* t = v ? std::get_if<T>(v) : nullptr;
  return t ? *t : std::move(fallback);
}

template <class T>
bool equalTo(const PrefValue& held, const T& v) {
  if constexpr (std::is_same_v<T, float>) {
    const float* f = std::get_if<float>(&held);
    return f && std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(v);
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    const std::string* s = std::get_if<std::string>(&held);
    return s && *s == v;
  } else {
    const T* t = std::get_if<T>(&held);
    return t && *t == v;
  }
}

}  // namespace

void Store::touched(uint32_t index, bool wasChanged) {
  sortedStale_ = true;
  Slot& s = slots_[index];
  const bool isChanged = differs(s.present, s.value, s.sentPresent, s.sent);
  if (isChanged != wasChanged) isChanged ? ++dirtyCount_ : --dirtyCount_;
  if (isChanged && !s.listed) {
    s.listed = true;
    changed_.push_back(index);
  }
}

template <class T>
void Store::put(uint32_t index, const T& v) {
  Slot& s = slots_[index];
  if (s.present && equalTo(s.value, v)) {
    notify(s, false);
    return;
  }
  const bool wasChanged = differs(s.present, s.value, s.sentPresent, s.sent);
  if constexpr (std::is_same_v<T, std::string_view>) {
    if (std::string* str = std::get_if<std::string>(&s.value)) {
      str->assign(v);  // keeps the previous string's storage
    } else {
      s.value.emplace<std::string>(v);
    }
  } else {
    s.value = v;
  }
  s.present = true;
  touched(index, wasChanged);
  notify(s, true);
}

void Store::notify(const Slot& s, bool changed) const {
  for (const auto& [id, observer] : observers_) observer(*s.key, s.value, changed);
}

Store::ObserverId Store::observeWrites(WriteObserver observer) {
  const ObserverId id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void Store::stopObserving(ObserverId id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

bool Store::HasKey(std::string_view key) const { return present(find(key)) != nullptr; }
int32_t Store::GetInt(std::string_view key, int32_t fallback) const { return valueOr(present(find(key)), fallback); }
float Store::GetFloat(std::string_view key, float fallback) const { return valueOr(present(find(key)), fallback); }
std::string Store::GetString(std::string_view key, std::string fallback) const {
  return valueOr(present(find(key)), std::move(fallback));
}
void Store::SetInt(std::string_view key, int32_t v) { put(slot(key), v); }
void Store::SetFloat(std::string_view key, float v) { put(slot(key), v); }
void Store::SetString(std::string_view key, std::string_view v) { put(slot(key), v); }

bool Store::HasKey(const PrefKey& key) const { return present(find(key)) != nullptr; }
int32_t Store::GetInt(const PrefKey& key, int32_t fallback) const { return valueOr(present(find(key)), fallback); }
float Store::GetFloat(const PrefKey& key, float fallback) const { return valueOr(present(find(key)), fallback); }
std::string Store::GetString(const PrefKey& key, std::string fallback) const {
  return valueOr(present(find(key)), std::move(fallback));
}
void Store::SetInt(const PrefKey& key, int32_t v) { put(slot(key), v); }
void Store::SetFloat(const PrefKey& key, float v) { put(slot(key), v); }
void Store::SetString(const PrefKey& key, std::string_view v) { put(slot(key), v); }

void Store::DeleteKey(std::string_view key) {
  const uint32_t index = find(key);
  if (index == kNone || !slots_[index].present) return;
  Slot& s = slots_[index];
  const bool wasChanged = differs(s.present, s.value, s.sentPresent, s.sent);
  s.present = false;
  s.value = PrefValue{};
  touched(index, wasChanged);
}

bool Store::dirty() const { return dirtyCount_ > 0 || writerFailed_; }

// ---- the hand-off ------------------------------------------------------------------

void Store::handOff() { pass(false); }

void Store::pass(bool wait) {
  if (dirtyCount_ == 0) return;
  if (!writer_.joinable()) {
    // No database to write to: the changes stay in memory; commit() and save() say so.
    for (uint32_t index : changed_) {
      Slot& s = slots_[index];
      if (index >= lost_.size()) lost_.resize(index + 1, false);
      if (!lost_[index]) lost_[index] = true, ++lostCount_;
      s.listed = false;
      s.sentPresent = s.present;
      if (s.present) s.sent = s.value;
    }
    changed_.clear();
    dirtyCount_ = 0;
    writerFailed_ = true;
    return;
  }
  // The writer holds the mutex only to take a batch, give one back or report, never while it
  // works on SQLite; if it is doing one of those right now, the changes go at the next frame.
  std::unique_lock lock(mutex_, std::defer_lock);
  if (wait) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return;
  }
  Batch* batch = posted_;
  if (!batch) {
    // Batch n reuses the memory of batch n - 2, which the writer gave back once it had copied it.
    if (released_ + 1 < posts_) {
      if (!wait) return;
      done_.wait(lock, [&] { return released_ + 1 >= posts_; });
    }
    batch = &batches_[posts_ % 2];
    batch->size = 0;
    batch->number = ++posts_;
    posted_ = batch;
  }
  // A batch holds each slot once at most: made as long as that in one go (and its pages touched),
  // it never grows entry by entry inside later frames.
  if (batch->entries.size() < slots_.size()) batch->entries.resize(std::max(slots_.size(), 2 * batch->entries.size()));
  // A batch the writer has not taken yet gets this frame's changes too, newest value per key,
  // so a writer lagging behind a commit never makes the batch grow with the lag.
  for (uint32_t index : changed_) {
    Slot& s = slots_[index];
    s.listed = false;
    if (!differs(s.present, s.value, s.sentPresent, s.sent)) continue;
    s.sentPresent = s.present;
    if (s.present) s.sent = s.value;  // same alternative: assignment reuses a string's storage
    if (s.batch != batch->number) {
      s.batch = batch->number;
      s.entry = static_cast<uint32_t>(batch->size);
      ++batch->size;
    }
    Entry& e = batch->entries[s.entry];
    e.key = s.key;
    e.slot = index;
    e.present = s.present;
    if (s.present) e.value = s.value;
  }
  changed_.clear();
  dirtyCount_ = 0;
  const bool asleep = writerAsleep_;
  lock.unlock();
  // Only a sleeping writer needs the wake-up system call.
  if (asleep) wake_.notify_one();
}

void Store::commit() {
  pass(true);
  std::string error;
  if (!writer_.joinable()) {
    if (!writerFailed_) return;
    error = notSaved_.empty() ? "no database" : notSaved_;
  } else {
    std::unique_lock lock(mutex_);
    if (written_ == posts_ && !failing_) {
      writerFailed_ = false;
      return;
    }
    // Whatever the writer still holds gets one attempt now rather than at its next retry.
    const uint64_t attempt = attempts_;
    retryNow_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return attempts_ > attempt && written_ == posts_; });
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

std::optional<std::string> Store::save(std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  commit();
  // A lock another process holds is waited for by each attempt (the busy timeout); a full disk
  // fails at once, so the attempts are spaced.
  while (writer_.joinable() && dirty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    commit();
  }
  size_t keys = 0;
  std::string why;
  if (!notSaved_.empty()) {
    // In memory in place of the file, everything written since the start is unsaved.
    keys = writer_.joinable() ? slots_.size() : lostCount_;
    why = notSaved_;
  } else if (dirty()) {
    if (writer_.joinable()) {
      std::lock_guard lock(mutex_);
      keys = unsaved_;
    } else {
      keys = lostCount_;
    }
    why = lastError_.empty() ? "no database" : lastError_;
  }
  if (keys == 0) return std::nullopt;
  return std::to_string(keys) + (keys == 1 ? " preference key was" : " preference keys were") + " not saved to " +
         path_ + ": " + why;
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
#ifdef __linux__
  // A batch thread never preempts the thread that wakes it: without this the scheduler may run
  // the freshly woken writer on the frame thread's core at once and leave the frame waiting for
  // the writer's time slice.
  sched_param param{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
  uint64_t taken = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto ready = [&] { return stop_ || retryNow_ || posted_ != nullptr; };
    writerAsleep_ = true;
    if (carried_.empty()) {
      wake_.wait(lock, ready);
    } else {
      wake_.wait_for(lock, kRetryDelay, ready);
    }
    writerAsleep_ = false;
    const bool stopping = stop_;
    retryNow_ = false;
    const Batch* batch = std::exchange(posted_, nullptr);
    lock.unlock();

    if (batch) {
      // Copied out at once so the frame thread gets the batch back before the commit starts.
      for (size_t i = 0; i < batch->size; ++i) {
        const Entry& e = batch->entries[i];
        if (e.slot >= carry_.size()) carry_.resize(e.slot + 1);
        Carried& c = carry_[e.slot];
        c.key = e.key;
        c.present = e.present;
        if (e.present) c.value = e.value;
        if (!c.listed) {
          c.listed = true;
          carried_.push_back(e.slot);
        }
      }
      taken = batch->number;
      lock.lock();
      released_ = taken;
      done_.notify_all();
      lock.unlock();
    }

    std::string error;
    if (!carried_.empty()) {
      try {
        error = write();
      } catch (const std::exception& e) {
        error = e.what();
      }
      if (error.empty()) {
        for (uint32_t index : carried_) carry_[index].listed = false;
        carried_.clear();
      }
    }

    lock.lock();
    written_ = taken;
    unsaved_ = carried_.size();
    ++attempts_;
    failing_ = !error.empty();
    writerError_ = std::move(error);
    done_.notify_all();
    if (stopping && !posted_) return;
  }
}

// One transaction for every change the writer holds; returns the error, or "" once it has
// committed. SQLite's automatic checkpoint runs inside COMMIT, so on this thread too.
std::string Store::write() {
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
  for (uint32_t index : carried_) {
    const Carried& c = carry_[index];
    const std::string& key = *c.key;
    sqlite3_stmt* stmt = c.present ? upsert_ : erase_;
    // SQLITE_STATIC: key and value outlive the step, and run() clears the bindings after it.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (c.present) {
      std::string_view tag;
      if (const auto* i = std::get_if<int32_t>(&c.value)) {
        tag = kTagInt;
        sqlite3_bind_int64(stmt, 3, *i);
      } else if (const auto* f = std::get_if<float>(&c.value)) {
        tag = kTagFloat;
        sqlite3_bind_int64(stmt, 3, std::bit_cast<uint32_t>(*f));
      } else {
        tag = kTagString;
        const auto& str = std::get<std::string>(c.value);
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
    for (const Slot& s : slots_)
      if (s.present) sorted_.emplace(*s.key, s.value);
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
