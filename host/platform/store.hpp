#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace dread {

using PrefValue = std::variant<int32_t, float, std::string>;

// Persistent player preferences. Reads and writes only touch the in-memory map; commit() is the one
// place that talks to SQLite, so a frame can write freely and pay for disk once at its end.
class Store {
 public:
  // path: a file path, or ":memory:" for a store that lives only in memory (automated playtests).
  // A damaged file (not a database, corrupt, wrong schema) is moved aside to PATH.damaged
  // (PATH.damaged.1, .2 ... if taken) and a fresh store is started; `warn` gets one line saying so.
  // Missing parent directories are created. A path that cannot be opened at all (say, a directory)
  // is reported through `warn` and the store runs in memory only. Without `warn`, lines go to stderr.
  explicit Store(std::string path, std::function<void(std::string_view)> warn = {});
  ~Store();  // commits pending changes
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool HasKey(std::string_view key) const;
  // Each getter returns `fallback` if the key is absent or holds another type.
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string fallback = "") const;
  void SetInt(std::string_view key, int32_t v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string v);
  void DeleteKey(std::string_view key);  // for tools and tests; the game never deletes

  bool dirty() const;  // something differs from what the last commit wrote
  // Writes every change since the last commit in one transaction; no-op when clean. On a SQLite
  // error the changes stay pending for the next commit and the error goes to `warn`.
  void commit();

  const std::map<std::string, PrefValue, std::less<>>& values() const;
  const std::string& path() const;

  // Observer for the run timeline: called on every Set* with the key, the new value, and whether
  // the stored value changed (writing the same value again is reported with changed=false).
  std::function<void(std::string_view key, const PrefValue& value, bool changed)> onWrite;

  // $XDG_DATA_HOME/dread/prefs.db, else $HOME/.local/share/dread/prefs.db, else prefs.db.
  static std::string defaultPath();

 private:
  enum class Open { Ok, Damaged, Failed };
  struct OpenResult {
    Open status;
    std::string reason;
  };

  OpenResult openFile();
  OpenResult openMemory();
  OpenResult loadAndPrepare(bool memory);
  OpenResult classify(int rc) const;
  std::optional<std::string> moveAside(std::string& error);
  void closeDb();
  void set(std::string_view key, PrefValue v);
  std::string writePending();
  void report(std::string_view line) const;

  std::string path_;
  std::function<void(std::string_view)> warn_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* end_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::map<std::string, PrefValue, std::less<>> values_;
  // Keys changed since the last commit, each with the value that commit left on disk (nullopt:
  // absent). Knowing the on-disk value lets a write that restores it make the key clean again.
  std::map<std::string, std::optional<PrefValue>, std::less<>> pending_;
  // Last commit error reported; a disk that stays full should not warn on every frame.
  std::string lastError_;
};

}  // namespace dread
