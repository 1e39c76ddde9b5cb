#include "host/platform/store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace dread {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// For failure messages. The type is named so that int 1 and string "1" look different, and a float
// shows its bits because -0.0f and the various NaNs can't be told apart reliably by their printed
// value.
std::string describe(const PrefValue& v) {
  std::ostringstream out;
  if (const auto* i = std::get_if<int32_t>(&v)) out << "int " << *i;
  if (const auto* f = std::get_if<float>(&v)) out << "float " << *f << " (bits 0x" << std::hex << std::bit_cast<uint32_t>(*f) << ")";
  if (const auto* s = std::get_if<std::string>(&v)) out << "string \"" << *s << "\"";
  return out.str();
}

// Exact equality: same type, and floats compared by bit pattern (so -0.0f != 0.0f and NaN == NaN).
bool identical(const PrefValue& a, const PrefValue& b) {
  // This must come first: std::get<float>(b) below throws when b holds another type. It also makes
  // int 1 and float 1.0f different values.
  if (a.index() != b.index()) return false;
  if (const auto* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

void set(Store& store, const std::string& key, const PrefValue& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) store.SetInt(key, *i);
  if (const auto* f = std::get_if<float>(&v)) store.SetFloat(key, *f);
  if (const auto* s = std::get_if<std::string>(&v)) store.SetString(key, *s);
}

// Another connection holding the write lock makes every commit fail with "database is locked".
void holdWriteLock(const std::string& path, sqlite3*& other) {
  // A failed ASSERT returns from this helper only, not from the test, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE. The open connection goes back through other, because the lock lasts
  // only as long as its transaction.
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once; a plain BEGIN would take none until its first statement read
  // or wrote something.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
}
void releaseWriteLock(sqlite3* other) {
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
}

// A file that can't be opened reads as an empty string, not as an error, so a test that depends on
// the contents has to check for emptiness itself.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as another tool would.
void rawSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // EXPECT, not ASSERT: a fatal failure would return here and skip the free and the close, leaving
  // a connection open on a file the test goes on to use. Freeing a null error is allowed.
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep parallel runs apart. SetUp still clears the
    // directory, as an interrupted run with the same id may have left files there.
    dir_ = fs::path(testing::TempDir()) /
           ("dread_store_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string file(std::string_view name) const { return (dir_ / name).string(); }
  std::function<void(std::string_view)> collectWarnings() {
    // The line is copied, since the view need not outlive the call. The callback holds this, so a
    // store using it must die before the fixture does; stores local to a test body do.
    return [this](std::string_view line) { warnings_.emplace_back(line); };
  }

  fs::path dir_;
  std::vector<std::string> warnings_;
};

TEST_F(StoreTest, EveryTypeRoundTripsExactlyAcrossReopen) {
  // The values sit at the edges of each type, and some strings and keys contain SQL or placeholder
  // syntax, which would change the statement if it were pasted in as text. The last three rows put
  // the difficulty in the key instead of the value.
  const std::vector<std::pair<std::string, PrefValue>> cases = {
      {"int.zero", 0},
      {"int.negative", -1},
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"float.inexact", 0.3f},
      {"float.negative_zero", -0.0f},
      {"float.tiny", 1e-30f},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.infinity", -std::numeric_limits<float>::infinity()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"string.empty", std::string()},
      {"string.quotes", std::string(R"(it's "quoted" `too`)")},
      {"string.unicode", std::string("h\u00e9llo \u2014 \u65e5\u672c\u8a9e \U0001F3AE")},
      {"string.sql", std::string("'; DROP TABLE x; --")},
      {"string.sql_on_our_table", std::string("'); DELETE FROM prefs; --")},
      {"string.placeholders", std::string("?1 :name @x $y %s")},
      {"string.whitespace", std::string("a\nb\r\n\tc ")},
      {"string.long", std::string(200000, 'x')},
      {"'; DROP TABLE prefs; --", 7},
      {"", std::string("empty key")},
      {"\u043a\u043b\u044e\u0447", 1.5f},
  };
  // Nested, missing directories: the store creates them.
  const std::string path = file("profile/saves/prefs.db");
  {
    Store store(path, collectWarnings());
    for (const auto& [key, value] : cases) set(store, key, value);
    store.commit();
  }
  Store reopened(path, collectWarnings());
  EXPECT_THAT(warnings_, testing::IsEmpty());
  EXPECT_EQ(reopened.values().size(), cases.size());
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE("key '" + key + "' = " + describe(expected));
    const auto it = reopened.values().find(key);
    ASSERT_NE(it, reopened.values().end());
    EXPECT_TRUE(identical(it->second, expected)) << "read back " << describe(it->second);
    // The typed getters agree with the map (a fallback that can't be the stored value).
    if (const auto* i = std::get_if<int32_t>(&expected)) {
      // Each fallback differs from the stored value, so a getter that wrongly fell back would
      // show. Flipping the lowest bit can't overflow: 0 gives 1, -1 gives -2. For floats 42.0f is
      // in no row, and for strings the added character makes the fallback longer.
      EXPECT_EQ(reopened.GetInt(key, *i ^ 1), *i);
    } else if (const auto* f = std::get_if<float>(&expected)) {
      EXPECT_EQ(std::bit_cast<uint32_t>(reopened.GetFloat(key, 42.0f)), std::bit_cast<uint32_t>(*f));
    } else {
      const auto& s = std::get<std::string>(expected);
      EXPECT_EQ(reopened.GetString(key, s + "!"), s);
    }
  }
}

TEST_F(StoreTest, GettersOfAnotherTypeReturnTheFallback) {
  const std::string path = file("prefs.db");
  {
    Store store(path);
    store.SetInt("int", 42);
    store.SetFloat("float", 2.5f);
    store.SetString("numeric_string", "7");
    store.SetInt("retyped", 1);
    store.commit();
    store.SetString("retyped", "1");  // a later write of another type replaces the type too
  }
  Store store(path);
  // An optional with a value is what the getter of that type must return; nullopt means it must
  // give its fallback. The string "7" has nullopt under asInt, so GetInt returns -99: nothing is
  // parsed or converted.
  struct Case {
    const char* key;
    bool present;
    std::optional<int32_t> asInt;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
  };
  const Case cases[] = {
      {"int", true, 42, std::nullopt, std::nullopt},
      {"float", true, std::nullopt, 2.5f, std::nullopt},
      {"numeric_string", true, std::nullopt, std::nullopt, "7"},
      {"retyped", true, std::nullopt, std::nullopt, "1"},
      {"absent", false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.HasKey(c.key), c.present);
    EXPECT_EQ(store.GetInt(c.key, -99), c.asInt.value_or(-99));
    EXPECT_EQ(store.GetFloat(c.key, -9.5f), c.asFloat.value_or(-9.5f));
    EXPECT_EQ(store.GetString(c.key, "fallback"), c.asString.value_or("fallback"));
  }
}

TEST_F(StoreTest, NothingReachesTheFileUntilCommit) {
  const std::string path = file("prefs.db");
  // Opens a second store each time, so it sees the file and not the writer's memory. The lambda
  // returns by value, which copies the map before the temporary Store is destroyed.
  const auto onDisk = [&] { return Store(path).values(); };
  {
    Store writer(path);
    EXPECT_FALSE(writer.dirty());
    writer.SetInt("level", 3);
    writer.SetString("name", "ash");
    EXPECT_TRUE(writer.dirty());
    EXPECT_TRUE(onDisk().empty());

    writer.commit();
    EXPECT_FALSE(writer.dirty());
    auto seen = onDisk();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(seen.at("level")), 3);

    // Deletions wait for the commit just as writes do: until then the file still has name, and
    // level is still 3.
    writer.DeleteKey("name");
    writer.SetInt("level", 4);
    EXPECT_TRUE(writer.dirty());
    seen = onDisk();
    EXPECT_EQ(std::get<int32_t>(seen.at("level")), 3);
    EXPECT_TRUE(seen.contains("name"));

    writer.commit();
    seen = onDisk();
    EXPECT_EQ(std::get<int32_t>(seen.at("level")), 4);
    EXPECT_FALSE(seen.contains("name"));

    writer.SetFloat("volume", 0.25f);  // left for the destructor to commit
  }
  const auto seen = onDisk();
  EXPECT_EQ(std::get<float>(seen.at("volume")), 0.25f);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(StoreTest, DirtyTracksDifferenceFromLastCommit) {
  const std::string path = file("prefs.db");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    const char* what;
    std::function<void(Store&)> act;
    std::optional<bool> changed;  // what onWrite reports; nullopt: onWrite must not be called
    bool dirtyAfter;
  };
  const auto commit = [](Store& s) { s.commit(); };
  const std::vector<Step> steps = {
      {"new key", [](Store& s) { s.SetInt("a", 1); }, true, true},
      {"commit", commit, std::nullopt, false},
      {"same int again", [](Store& s) { s.SetInt("a", 1); }, false, false},
      {"different int", [](Store& s) { s.SetInt("a", 2); }, true, true},
      {"back to the committed int", [](Store& s) { s.SetInt("a", 1); }, true, false},
      {"same number as a float", [](Store& s) { s.SetFloat("a", 1.0f); }, true, true},
      {"int again", [](Store& s) { s.SetInt("a", 1); }, true, false},
      {"float zero", [](Store& s) { s.SetFloat("f", 0.0f); }, true, true},
      {"commit", commit, std::nullopt, false},
      {"negative zero is a different float", [](Store& s) { s.SetFloat("f", -0.0f); }, true, true},
      {"NaN", [nan](Store& s) { s.SetFloat("f", nan); }, true, true},
      {"commit", commit, std::nullopt, false},
      {"same NaN again", [nan](Store& s) { s.SetFloat("f", nan); }, false, false},
      {"same empty string on a new key", [](Store& s) { s.SetString("s", ""); }, true, true},
      {"delete a key the file never had", [](Store& s) { s.DeleteKey("s"); }, std::nullopt, false},
      {"delete a committed key", [](Store& s) { s.DeleteKey("a"); }, std::nullopt, true},
      {"restore it", [](Store& s) { s.SetInt("a", 1); }, true, false},
      {"delete it for good", [](Store& s) { s.DeleteKey("a"); }, std::nullopt, true},
      {"delete an absent key", [](Store& s) { s.DeleteKey("never"); }, std::nullopt, true},
      {"string", [](Store& s) { s.SetString("s", "on"); }, true, true},
  };

  std::vector<std::tuple<std::string, PrefValue, bool>> writes;
  std::map<std::string, PrefValue, std::less<>> finalValues;
  {
    Store store(path);
    store.observeWrites([&](std::string_view key, const PrefValue& value, bool changed) {
      writes.emplace_back(std::string(key), value, changed);
    });
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      writes.clear();
      step.act(store);
      if (step.changed) {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(std::get<2>(writes[0]), *step.changed);
        // The observer sees the value now held under the key.
        const auto& [key, value, changed] = writes[0];
        EXPECT_TRUE(identical(value, store.values().at(key)));
      } else {
        EXPECT_TRUE(writes.empty());
      }
      EXPECT_EQ(store.dirty(), step.dirtyAfter);
    }
    finalValues = store.values();
  }
  // Keys that went clean by returning to their committed value must still be right on disk.
  Store reopened(path);
  ASSERT_EQ(reopened.values().size(), finalValues.size());
  for (const auto& [key, value] : finalValues) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(reopened.HasKey(key));
    EXPECT_TRUE(identical(reopened.values().at(key), value)) << describe(reopened.values().at(key));
  }
}

// Observers of writes are a list: each hears every write in the order they were added, and one
// that stops hears nothing more while the others go on.
TEST_F(StoreTest, WriteObserversEachHearEveryWriteUntilTheyStop) {
  Store store(":memory:");
  std::vector<std::string> heard;
  const auto first = store.observeWrites([&](std::string_view key, const PrefValue&, bool changed) {
    heard.push_back("first " + std::string(key) + (changed ? " changed" : " same"));
  });
  store.observeWrites([&](std::string_view key, const PrefValue&, bool) { heard.push_back("second " + std::string(key)); });
  store.SetInt("a", 1);
  store.SetInt("a", 1);
  store.stopObserving(first);
  store.stopObserving(first);  // twice is harmless
  store.SetString("b", "x");
  EXPECT_THAT(heard, testing::ElementsAre("first a changed", "second a", "first a same", "second a", "second b"));
}

// The last word of a run: while another process holds the write lock, save() tries for the time
// it is given and then says how many keys are unsaved and why; once the lock goes, it saves.
TEST_F(StoreTest, SaveSaysWhatItCouldNotSave) {
  const std::string path = file("prefs.db");
  Store store(path, collectWarnings());
  store.SetInt("k", 1);
  EXPECT_EQ(store.save(), std::nullopt);

  sqlite3* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(holdWriteLock(path, other));
  store.SetInt("k", 2);
  store.SetInt("j", 3);
  const auto started = std::chrono::steady_clock::now();
  const auto unsaved = store.save(std::chrono::milliseconds(600));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(600));
  ASSERT_TRUE(unsaved);
  EXPECT_EQ(*unsaved, "2 preference keys were not saved to " + path + ": database is locked");
  ASSERT_NO_FATAL_FAILURE(releaseWriteLock(other));
  EXPECT_EQ(store.save(), std::nullopt);
  Store reader(path);
  EXPECT_EQ(reader.GetInt("j"), 3);

  // A path that could not be opened: everything written this session is unsaved.
  fs::create_directories(file("dir.db"));
  Store nowhere(file("dir.db"), collectWarnings());
  nowhere.SetInt("a", 1);
  const auto lost = nowhere.save(std::chrono::milliseconds(0));
  ASSERT_TRUE(lost);
  EXPECT_THAT(*lost, testing::StartsWith("1 preference key was not saved to " + file("dir.db") + ": it could not be opened"));
}

TEST_F(StoreTest, FailedCommitKeepsChangesAndReportsOnce) {
  const std::string path = file("prefs.db");
  Store store(path, collectWarnings());
  store.SetInt("k", 1);
  store.commit();

  sqlite3* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(holdWriteLock(path, other));

  store.commit();  // clean: must not even touch the file
  EXPECT_THAT(warnings_, testing::IsEmpty());

  store.SetInt("k", 2);
  store.SetString("added", "yes");
  // The lock makes this commit fail. The new values must stay readable in memory and the store
  // must stay dirty, or nothing would ever try to write them again.
  store.commit();
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_THAT(warnings_[0], HasSubstr(path));
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(store.GetInt("k"), 2);
  store.commit();
  EXPECT_EQ(warnings_.size(), 1u) << "the same error again is not repeated every frame";
  EXPECT_TRUE(store.dirty());

  ASSERT_NO_FATAL_FAILURE(releaseWriteLock(other));
  // No new write is needed after the lock goes: the changes kept from the failed commits are
  // enough for this one to send.
  store.commit();
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(warnings_.size(), 1u);
  Store reader(path);
  EXPECT_EQ(reader.GetInt("k"), 2);
  EXPECT_EQ(reader.GetString("added"), "yes");
}

// Frames hand their changes to the writer thread and go on: a lock held by another process costs
// the writer its retries, never the frame, and what the frames wrote meanwhile all arrives once the
// lock is gone, newest value per key.
TEST_F(StoreTest, FramesGoOnWhileAnotherProcessHoldsTheLock) {
  const std::string path = file("prefs.db");
  Store store(path, collectWarnings());
  store.SetInt("k", 0);
  store.commit();

  sqlite3* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(holdWriteLock(path, other));
  for (int32_t frame = 1; frame <= 2400; ++frame) {
    store.SetInt("k", frame);
    store.SetString("frame " + std::to_string(frame % 7), std::to_string(frame));
    store.handOff();  // while the writer takes the last hand-off, this one waits for the next frame
  }
  EXPECT_THAT(warnings_, testing::IsEmpty()) << "the writer's trouble is told only at a commit";
  // Unlike handOff, commit reports how the writing went. The lock is still held, so it yields one
  // warning, however many hand-offs came before it, and leaves the store dirty.
  store.commit();
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_THAT(warnings_[0], HasSubstr("locked"));
  EXPECT_TRUE(store.dirty());

  ASSERT_NO_FATAL_FAILURE(releaseWriteLock(other));
  store.commit();
  EXPECT_FALSE(store.dirty());
  Store reader(path);
  EXPECT_EQ(reader.GetInt("k"), 2400);
  for (int32_t r = 0; r < 7; ++r) {
    // For r = 3: 2400 - 3 = 2397, whose remainder by 7 is 3, so the last frame is 2397, and 2397 %
    // 7 is 3 again. For r = 0 the remainder is 6, which gives 2394.
    const int32_t last = 2400 - (2400 - r) % 7;  // the last frame that wrote "frame r"
    EXPECT_EQ(reader.GetString("frame " + std::to_string(r)), std::to_string(last));
  }
}

// Keys that share long prefixes, differ in one byte at any place, or are empty, and enough of
// them to make the key table grow several times: each keeps its own value, in memory and on disk.
TEST_F(StoreTest, ManyKeysKeepTheirOwnValuesThroughTheKeyTable) {
  // abcdefgh, abcdefgi and bbcdefgh differ only in their last or first byte. Keys with a zero byte
  // are built with an explicit length, because a plain C string would end at that byte and turn
  // "a\0b" into "a".
  std::vector<std::string> names = {"", "a", "b", "ab", "ba", "abc", "abcd", "abce", "abcdefg",
                                    "abcdefgh", "abcdefgi", "bbcdefgh", "abcdefghi", std::string(1, '\0'),
                                    std::string(2, '\0'), std::string("a\0b", 3), std::string(40, 'x')};
  for (int i = 0; i < 5000; ++i) names.push_back("settings.level" + std::to_string(i) + ".best");
  const std::string path = file("prefs.db");
  {
    Store store(path, collectWarnings());
    // Each value is the key's own index, so two keys that got mixed up show at once. All writes
    // come before the first read, so early keys must survive every growth of the table.
    for (size_t i = 0; i < names.size(); ++i) store.SetInt(names[i], static_cast<int32_t>(i));
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_EQ(store.GetInt(names[i], -1), static_cast<int32_t>(i)) << "key #" << i;
    EXPECT_EQ(store.values().size(), names.size());
    // The loop above stops at 4999, so this is the first numbered key never written. The next one
    // is a single byte away from two keys that do exist. Neither may be mistaken for its
    // neighbour.
    EXPECT_FALSE(store.HasKey("settings.level5000.best"));
    EXPECT_FALSE(store.HasKey("abcdefgj"));
  }
  Store reader(path, collectWarnings());
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(reader.GetInt(names[i], -1), static_cast<int32_t>(i)) << "key #" << i << " after reopening";
  EXPECT_THAT(warnings_, testing::IsEmpty());
}

// An interned key reads and writes the same entry as its name, in every store it meets, and a
// read through it never makes the key exist.
TEST_F(StoreTest, InternedKeysAgreeWithNamesInEveryStore) {
  static const PrefKey level("Level");
  const PrefKey again("Level");
  // The id belongs to the name, not to the handle object: two handles made separately for one name
  // share it, and another name gets another id.
  EXPECT_EQ(again.id(), level.id());
  EXPECT_EQ(level.name(), "Level");
  EXPECT_NE(PrefKey("Level2").id(), level.id());

  const std::string path = file("prefs.db");
  {
    Store store(path);
    EXPECT_FALSE(store.HasKey(level));
    EXPECT_EQ(store.GetInt(level, 7), 7);
    EXPECT_FALSE(store.HasKey("Level")) << "a read through a handle adds nothing";
    EXPECT_TRUE(store.values().empty());
    store.SetInt("Level", 3);  // by name after a handle missed: the handle finds it
    EXPECT_EQ(store.GetInt(level), 3);
    store.SetInt(level, 4);
    EXPECT_EQ(store.GetInt("Level"), 4);
    EXPECT_EQ(store.GetFloat(level, 0.5f), 0.5f) << "another type gives the fallback";
    store.SetString(level, "four");
    EXPECT_EQ(store.GetString("Level"), "four");
    EXPECT_EQ(store.GetString(level), "four");
  }
  // The same handle now meets a store where its name was never set. It must miss here, although
  // the first store has an entry for it.
  Store other(":memory:");
  EXPECT_FALSE(other.HasKey(level)) << "a handle belongs to no store";
  other.SetFloat(level, -0.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(other.GetFloat("Level")), std::bit_cast<uint32_t>(-0.0f));
  Store reader(path);
  EXPECT_EQ(reader.GetString(level), "four");
}

// String writes reuse a key's storage: growing, shrinking, the empty string, a change of type and
// back, and a value that is a view of the stored one all come out whole, in memory and on disk.
TEST_F(StoreTest, StringWritesOfEveryLengthComeOutWhole) {
  const std::string path = file("prefs.db");
  // The lengths run 5, 100, 0, 16, 1 and 1003, so each write is longer or shorter than the one
  // before. A leftover tail or a cut end would show in the comparison.
  const std::vector<std::string> texts = {"short", std::string(100, 'L'), "", std::string(16, 's'),
                                          "x", std::string(1000, 'y') + "end"};
  {
    Store store(path);
    for (const auto& t : texts) {
      store.SetString("s", t);
      ASSERT_EQ(store.GetString("s"), t);
      // Handing off after each write means the next text may be set while the writer thread is
      // still busy with an earlier one.
      store.handOff();
    }
    store.SetInt("s", 5);
    store.SetString("s", "back to text");
    const std::string held = store.GetString("s");
    store.SetString("s", std::string_view(held).substr(8));
    EXPECT_EQ(store.GetString("s"), "text");
    store.SetString("long", texts.back());
    store.commit();
    EXPECT_FALSE(store.dirty());
  }
  Store reader(path);
  EXPECT_EQ(reader.GetString("s"), "text");
  EXPECT_EQ(reader.GetString("long"), texts.back());
}

// Frames that hand off faster than the writer commits: a batch not yet taken takes the next
// frames' changes too, so nothing is lost or reordered, and a value changed and changed back
// while it waits arrives as it ended.
TEST_F(StoreTest, HandOffsFasterThanTheWriterLoseNothing) {
  const std::string path = file("prefs.db");
  {
    Store store(path, collectWarnings());
    for (int32_t frame = 1; frame <= 3000; ++frame) {
      store.SetInt("frame", frame);
      store.SetInt("key" + std::to_string(frame % 100), frame);
      store.SetString("flip", frame % 2 ? "odd" : "even");
      // Frame 1500 itself writes key0; key7 was last written by frame 1407 and comes back with
      // frame 1507. If the delete were applied after the later writes, key7 would be missing at
      // the end.
      if (frame == 1500) store.DeleteKey("key7");
      store.handOff();
    }
    // Frame 3000 is even, so "even" was handed off last. The detour through "odd" must leave
    // neither a wrong value on disk nor a store that still thinks it is dirty.
    store.SetString("flip", "odd");
    store.SetString("flip", "even");  // back to what the last frame handed off
    store.commit();
    EXPECT_FALSE(store.dirty());
  }
  Store reader(path, collectWarnings());
  EXPECT_EQ(reader.GetInt("frame"), 3000);
  // Key k was last written by the last frame up to 3000 whose remainder by 100 is k: frame 2907
  // for k = 7, but frame 3000 for k = 0, hence the special case.
  for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(reader.GetInt("key" + std::to_string(k)), 2900 + (k == 0 ? 100 : k));
  EXPECT_EQ(reader.GetString("flip"), "even");
  EXPECT_THAT(warnings_, testing::IsEmpty());
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndStoreStartsFresh) {
  // A real database with enough rows to span many pages, for truncation.
  const std::string realPath = file("real.db");
  {
    Store real(realPath);
    // 300 values of 100 characters make at least 30,000 bytes, so cutting the file in half must
    // lose rows while the header at its start stays intact.
    for (int i = 0; i < 300; ++i) real.SetString("key" + std::to_string(i), std::string(100, 'v'));
  }
  const std::string realBytes = readBytes(realPath);
  ASSERT_GT(realBytes.size(), 8192u);

  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  // Each of these files begins with SQLite's 16-byte header, written by hand or by SQLite itself,
  // and is moved aside. The text file in the next test has no such header and is left where it is.
  const Case cases[] = {
      {"sqlite header then garbage",
       [](const std::string& p) { writeBytes(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f')); }},
      {"truncated database", [&](const std::string& p) { writeBytes(p, realBytes.substr(0, realBytes.size() / 2)); }},
      {"unrelated schema",
       [](const std::string& p) {
         rawSql(p, "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users VALUES (1, 'x')");
       }},
      {"prefs table with other columns",
       [](const std::string& p) { rawSql(p, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', 1)"); }},
      {"prefs table without a primary key",
       [](const std::string& p) { rawSql(p, "CREATE TABLE prefs (key TEXT, type TEXT, value)"); }},
      {"garbage with a valid WAL of another database beside it",
       [](const std::string& p) {
         // The WAL must travel with the damaged file: left behind, SQLite would replay it into
         // the fresh database.
         const std::string other = p + ".other";
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
         // Switching automatic checkpoints off keeps the new table in the -wal file instead of
         // letting it be folded into the main database.
         ASSERT_EQ(sqlite3_exec(db,
                                "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('x')",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         // The copy has to be made while db is open: closing the last connection checkpoints the
         // log and deletes it, and there would be nothing left to copy.
         fs::copy_file(other + "-wal", p + "-wal");
         sqlite3_close(db);
         writeBytes(p, std::string("SQLite format 3\0", 16) + "not a database");
       }},
      {"our table plus a stranger",
       [&](const std::string& p) {
         fs::copy_file(realPath, p);
         // The table and its rows are still right here; only the trigger is foreign. Left in
         // place, it would empty the table after every insert, so the whole schema has to match
         // and not just the table.
         rawSql(p, "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
       }},
      {"row whose value does not fit its type",
       [&](const std::string& p) {
         fs::copy_file(realPath, p);
         // key7 holds a text of 100 letters, so the tag is a known one but the value can't be read
         // as an int.
         rawSql(p, "UPDATE prefs SET type = 'int' WHERE key = 'key7'");
       }},
      {"row with an unknown type tag",
       [&](const std::string& p) {
         fs::copy_file(realPath, p);
         rawSql(p, "PRAGMA ignore_check_constraints=ON; UPDATE prefs SET type = 'double' WHERE key = 'key7'");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings_.clear();
    const std::string path = file(std::string(c.name) + ".db");
    c.make(path);
    // Taken before the store opens the path, since afterwards a fresh database stands there. The
    // log exists for just one of the cases; for the others the empty string skips its check below.
    const std::string original = readBytes(path);
    const std::string originalWal = fs::exists(path + "-wal") ? readBytes(path + "-wal") : "";
    ASSERT_FALSE(original.empty());
    {
      Store store(path, collectWarnings());
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_THAT(warnings_[0], HasSubstr(path + ".damaged"));
      EXPECT_EQ(warnings_[0].find('\n'), std::string::npos);
      EXPECT_EQ(readBytes(path + ".damaged"), original);
      if (!originalWal.empty()) {
        EXPECT_EQ(readBytes(path + ".damaged-wal"), originalWal);
      }
      EXPECT_TRUE(store.values().empty());
      store.SetInt("fresh", 1);
    }
    Store reopened(path, collectWarnings());
    // warnings_ is not cleared between the two opens, so a count that is still 1 means the second
    // open added nothing.
    EXPECT_EQ(warnings_.size(), 1u) << "the fresh file opens cleanly";
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    EXPECT_EQ(readBytes(path + ".damaged"), original);
  }

  // An empty file is a database with nothing in it yet, not damage.
  warnings_.clear();
  const std::string empty = file("empty.db");
  writeBytes(empty, "");
  Store store(empty, collectWarnings());
  EXPECT_THAT(warnings_, testing::IsEmpty());
  EXPECT_FALSE(fs::exists(empty + ".damaged"));
}

// A file that was never a store (a typo on the command line naming a document) is not ours to
// move: the store runs in memory and the file keeps every byte.
TEST_F(StoreTest, FileThatWasNeverAStoreIsLeftAlone) {
  const std::string path = file("notes.txt");
  const std::string bytes = "these are not the bytes of a database\n\x01\x02\xff";
  writeBytes(path, bytes);
  // The result is an optional holding the reason for refusal. ASSERT stops the test before the
  // next line would dereference an empty one.
  ASSERT_TRUE(Store::foreignFile(path));
  EXPECT_THAT(*Store::foreignFile(path), HasSubstr("not a preferences store"));
  {
    Store store(path, collectWarnings());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr(path));
    EXPECT_THAT(warnings_[0], HasSubstr("not a preferences store"));
    store.SetInt("k", 1);
    store.commit();
    EXPECT_EQ(store.GetInt("k"), 1);
  }
  EXPECT_EQ(readBytes(path), bytes);
  EXPECT_FALSE(fs::exists(path + ".damaged"));

  // Stores, empty files and absent paths are all fine to open.
  { Store real(file("real.db")); real.SetInt("k", 1); }
  writeBytes(file("empty.db"), "");
  // An absent path counts as fine because opening a store there creates the file; nullopt means
  // there is no objection.
  for (const char* name : {"real.db", "empty.db", "absent.db"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Store::foreignFile(file(name)), std::nullopt);
  }
}

TEST_F(StoreTest, DamagedNamesCountUpWhenTaken) {
  const std::string path = file("prefs.db");
  writeBytes(path + ".damaged", "first");
  writeBytes(path + ".damaged.1", "second");
  // The first pass finds two names taken and uses .damaged.2. That file stays, so the second pass
  // must go on to .damaged.3.
  for (const char* expected : {".damaged.2", ".damaged.3"}) {
    SCOPED_TRACE(expected);
    warnings_.clear();
    // The header makes the file count as a damaged store and not as a foreign file. Adding the
    // expected suffix gives each pass different bytes, so a file from the wrong pass would not
    // match.
    const std::string junk = std::string("SQLite format 3\0", 16) + "junk for " + expected;
    writeBytes(path, junk);
    Store store(path, collectWarnings());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr(path + expected));
    EXPECT_EQ(readBytes(path + expected), junk);
  }
  EXPECT_EQ(readBytes(path + ".damaged"), "first");
  EXPECT_EQ(readBytes(path + ".damaged.1"), "second");
}

TEST_F(StoreTest, UnopenablePathRunsInMemoryWithoutTouchingIt) {
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> make;
  };
  // In the first case something other than a file already sits at the path, with an entry inside
  // that must survive. In the second the missing directory can't be created, because a plain file
  // has its name.
  const Case cases[] = {
      {"path is a directory", file("dir.db"), [&] { fs::create_directories(file("dir.db/inside")); }},
      {"parent is a file", file("plain/prefs.db"), [&] { writeBytes(file("plain"), "a file"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings_.clear();
    c.make();
    Store store(c.path, collectWarnings());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr(c.path));
    EXPECT_FALSE(fs::exists(c.path + ".damaged"));
    store.SetInt("k", 5);
    store.commit();
    EXPECT_EQ(store.GetInt("k"), 5);
    // In memory a commit succeeds and clears the dirty flag, so the game goes on as usual and
    // hears of the trouble once, at opening.
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(warnings_.size(), 1u);
  }
  EXPECT_TRUE(fs::exists(file("dir.db/inside")));
  EXPECT_EQ(readBytes(file("plain")), "a file");
}

TEST_F(StoreTest, MemoryStoresAreSeparateAndLeaveNoFile) {
  // A store that took the name for an ordinary path would create such a file in the working
  // directory. Comparing with the state before keeps a file that was already there from failing
  // the test.
  const bool existedBefore = fs::exists(":memory:");
  {
    Store a(":memory:", collectWarnings());
    Store b(":memory:", collectWarnings());
    EXPECT_EQ(a.path(), ":memory:");
    a.SetInt("k", 1);
    a.commit();
    EXPECT_FALSE(a.dirty());
    EXPECT_EQ(a.GetInt("k"), 1);
    EXPECT_FALSE(b.HasKey("k"));
  }
  Store again(":memory:", collectWarnings());
  EXPECT_TRUE(again.values().empty());
  EXPECT_THAT(warnings_, testing::IsEmpty());
  EXPECT_EQ(fs::exists(":memory:"), existedBefore);
}

// Sets or unsets an environment variable for the scope, restoring the old value.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer getenv returns may no longer be valid once setenv
    // or unsetenv has changed the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, while "" sets it to an empty string. The path test below
    // needs both, as they are different states of the environment.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvOverride() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StoreDefaultPath, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all fall back to
  // .local/share under HOME, as the XDG base directory rules ask.
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/dread/prefs.db"},
      {nullptr, "/home/p", "/home/p/.local/share/dread/prefs.db"},
      {"", "/home/p", "/home/p/.local/share/dread/prefs.db"},
      {"relative/dir", "/home/p", "/home/p/.local/share/dread/prefs.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Both overrides end with each pass of the loop, so every case starts from the real
    // environment and none sees the values of the one before.
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EnvOverride home("HOME", c.home);
    EXPECT_EQ(Store::defaultPath(), c.expected);
  }
}

}  // namespace
}  // namespace dread
