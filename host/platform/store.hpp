#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dread {

using PrefValue = std::variant<int32_t, float, std::string>;

// Persistent player preferences. Reads and writes touch memory only. At the end of a frame that
// changed something, handOff() passes the changes to a writer thread that commits them to SQLite
// in one transaction and runs the journal's checkpoints, so the frame thread never waits for the
// disk or for a lock another process holds. commit() hands off and waits for the writer: the
// runtime calls it at a scene change, at quit and when a run ends. What the writer reports
// (a failed commit) reaches `warn` only inside commit(), on the calling thread, so a run's output
// does not depend on the writer's timing.
class Store {
 public:
  // path: a file path, or ":memory:" for a store that lives only in memory (automated playtests).
  // A damaged store (corrupt, wrong schema) is moved aside to PATH.damaged (PATH.damaged.1, .2 ...
  // if taken) and a fresh store is started; `warn` gets one line saying so. A file that was never a
  // store (it has content but no SQLite header) is left alone: `warn` says so and the store runs in
  // memory. Missing parent directories are created. A path that cannot be opened at all (say, a
  // directory) is reported through `warn` and the store runs in memory only. Without `warn`, lines
  // go to stderr.
  explicit Store(std::string path, std::function<void(std::string_view)> warn = {});
  ~Store();  // commits pending changes
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Why `path` cannot hold preferences without losing a file that is not ours (a non-empty file
  // without the SQLite header), or nullopt. Commands refuse such a path before opening it.
  static std::optional<std::string> foreignFile(const std::string& path);

  bool HasKey(std::string_view key) const;
  // Each getter returns `fallback` if the key is absent or holds another type.
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string fallback = "") const;
  void SetInt(std::string_view key, int32_t v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string v);
  void DeleteKey(std::string_view key);  // for tools and tests; the game never deletes

  // Something differs from what was last handed to the writer, or the writer's last commit failed
  // (as far as the last commit() learnt).
  bool dirty() const;
  // Passes every change since the last hand-off to the writer thread and returns at once.
  void handOff();
  // Hands off and waits until the writer has committed everything (or failed to). On a SQLite
  // error the writer keeps the changes and retries; the error goes to `warn`, once per error.
  void commit();

  // A sorted view of every value (tools and tests; built on demand).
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
  // One key: its value now and what the writer was last given for it.
  struct Slot {
    const std::string* key = nullptr;  // the map's own key: nodes never move
    PrefValue value;
    std::optional<PrefValue> sent;  // nullopt: absent on the writer's side
    bool present = false;
    bool listed = false;  // in changed_ since the last hand-off
    // Under mutex_: the value handed off and not yet taken by the writer. A writer that lags
    // behind sees only the newest value of a key, so the hand-off never grows with the lag.
    std::optional<PrefValue> queued;
    bool inInbox = false;
  };
  struct Change {
    const std::string* key;          // a slot's key: slots never move and outlive the writer
    std::optional<PrefValue> value;  // nullopt: delete
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
  };
  using Carry = std::unordered_map<const std::string*, std::optional<PrefValue>>;

  OpenResult openFile();
  OpenResult openMemory();
  OpenResult loadAndPrepare(bool memory);
  OpenResult classify(int rc) const;
  std::optional<std::string> moveAside(std::string& error);
  void closeDb();
  Slot* find(std::string_view key);
  const Slot* find(std::string_view key) const;
  Slot& slot(std::string_view key);
  void touched(Slot& s, bool wasChanged);
  void set(std::string_view key, PrefValue v);
  void pass(bool wait);  // the hand-off; without `wait` it gives up while the writer holds the lock
  void startWriter();
  void stopWriter();
  void writerLoop();
  std::string write(const Carry& carry);
  void report(std::string_view line) const;

  std::string path_;
  std::function<void(std::string_view)> warn_;
  sqlite3* db_ = nullptr;  // the writer's once it runs
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* end_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;

  // Frame thread. The key lives in the node beside its slot, so a write touches one node.
  std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>> slots_;
  std::vector<Slot*> changed_;  // slots touched since the last hand-off (some may be clean again)
  size_t dirtyCount_ = 0;          // slots whose value differs from what was sent
  bool writerFailed_ = false;      // the last commit() found the writer failing
  std::string lastError_;          // last error reported; a disk that stays full warns once
  mutable std::map<std::string, PrefValue, std::less<>> sorted_;
  mutable bool sortedStale_ = true;

  // Shared with the writer thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<Slot*> inbox_;
  uint64_t handed_ = 0, written_ = 0, attempts_ = 0;
  bool retryNow_ = false, stop_ = false, failing_ = false;
  std::string writerError_;
  std::thread writer_;
};

}  // namespace dread
