#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dread {

using PrefValue = std::variant<int32_t, float, std::string>;

// A key name interned once for the whole process. A call site that keeps one (a `static const`)
// writes and reads without hashing or comparing the name again; it works with every Store, so
// handles outlive the runs and stores of tests. Interning takes a lock: make the handle once.
class PrefKey {
 public:
  explicit PrefKey(std::string_view name);
  std::string_view name() const { return *name_; }
  uint32_t id() const { return id_; }

 private:
  const std::string* name_;  // the interned name: never moves, never freed
  uint32_t id_;
};

// Persistent player preferences. Reads and writes touch memory only. At the end of a frame that
// changed something, handOff() copies the changes into one of two batches that it reuses and
// posts it to a writer thread that commits them to SQLite in one transaction and runs the
// journal's checkpoints, so the frame thread never waits for the disk, for a lock another process
// holds, or for the writer. commit() hands off and waits for the writer: the runtime calls it at a
// scene change, at quit and when a run ends. What the writer reports (a failed commit) reaches
// `warn` only inside commit(), on the calling thread, so a run's output does not depend on the
// writer's timing.
class Store {
 public:
  // path: a file path, or ":memory:" for a store that lives only in memory (automated playtests).
  // A damaged store (corrupt, wrong schema) is moved aside to PATH.damaged (PATH.damaged.1, .2 ...
  // if taken) and a fresh store is started; `warn` gets one line saying so. A file that was never a
  // store (it has content but no SQLite header) is left alone: `warn` says so and the store runs in
  // memory. Missing parent directories are created. A path that cannot be opened at all (say, a
  // directory) is reported through `warn` and the store runs in memory only. A read-only file is
  // read, reported as read-only, and changes stay in memory. Two processes creating the same
  // fresh file at once both end up with it (the table is made once, under the write lock).
  // Without `warn`, lines go to stderr.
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
  // A key already seen costs one probe of a flat table and no allocation; a string value reuses
  // the storage of the key's previous string.
  void SetInt(std::string_view key, int32_t v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);
  void DeleteKey(std::string_view key);  // for tools and tests; the game never deletes

  // The same through an interned key: after the first use in this store, two array loads.
  bool HasKey(const PrefKey& key) const;
  int32_t GetInt(const PrefKey& key, int32_t fallback = 0) const;
  float GetFloat(const PrefKey& key, float fallback = 0.0f) const;
  std::string GetString(const PrefKey& key, std::string fallback = "") const;
  void SetInt(const PrefKey& key, int32_t v);
  void SetFloat(const PrefKey& key, float v);
  void SetString(const PrefKey& key, std::string_view v);

  // Something differs from what was last handed to the writer, or the writer's last commit failed
  // (as far as the last commit() learnt).
  bool dirty() const;
  // Passes every change since the last hand-off to the writer thread and returns at once. While
  // the writer has not yet taken the previous batch, the changes wait for the next frame's
  // hand-off (newest value per key), so a lagging writer never makes a frame wait or a batch grow.
  void handOff();
  // Hands off and waits until the writer has committed everything (or failed to). On a SQLite
  // error the writer keeps the changes and retries; the error goes to `warn`, once per error.
  void commit();
  // The last word at the end of a run or at quit: commits, and while changes are still unsaved
  // tries again until `within` has passed. Nullopt once everything is on disk; otherwise what
  // the caller must report: "N preference keys were not saved to PATH: WHY" (a lock held by
  // another process, a full disk, a read-only file, a file that could not be opened).
  static constexpr std::chrono::milliseconds kSaveWithin{2000};
  std::optional<std::string> save(std::chrono::milliseconds within = kSaveWithin);
  // The file could be read but not written: its values are there, changes stay in memory.
  bool readOnly() const { return readOnly_; }

  // A sorted view of every value (tools and tests; built on demand).
  const std::map<std::string, PrefValue, std::less<>>& values() const;
  const std::string& path() const;

  // Observers of writes (the run timeline, a playtest's record of writes): each is called, in the
  // order added, on every Set* with the key, the new value, and whether the stored value changed
  // (writing the same value again is reported with changed=false). An observer must not add or
  // remove observers from inside the call.
  using WriteObserver = std::function<void(std::string_view key, const PrefValue& value, bool changed)>;
  using ObserverId = uint64_t;
  ObserverId observeWrites(WriteObserver observer);
  void stopObserving(ObserverId id);  // an id already removed is ignored

  // $XDG_DATA_HOME/dread/prefs.db, else $HOME/.local/share/dread/prefs.db, else prefs.db.
  static std::string defaultPath();

 private:
  enum class Open { Ok, Damaged, Failed };
  struct OpenResult {
    Open status;
    std::string reason;
    bool busy = false;  // another connection had the file locked
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  // One key on the frame thread: its value now and what the writer was last given for it. Only
  // the frame thread touches slots, so a write never pulls a cache line back from the writer.
  struct Slot {
    const std::string* key;  // in keys_: never moves
    uint64_t hash;
    PrefValue value;
    PrefValue sent;  // meaningful when sentPresent
    bool present = false;
    bool sentPresent = false;
    bool listed = false;  // in changed_ since the last hand-off
    uint32_t entry = 0;   // its entry in batch number `batch`
    uint64_t batch = 0;
  };
  // A change as handed to the writer. Batches are reused, so a string entry keeps its storage.
  struct Entry {
    const std::string* key;
    uint32_t slot;
    bool present;  // false: delete
    PrefValue value;
  };
  struct Batch {
    std::vector<Entry> entries;
    size_t size = 0;
    uint64_t number = 0;  // 1 for the first batch posted
  };
  // The writer's newest not-yet-committed change of a slot.
  struct Carried {
    const std::string* key = nullptr;
    bool present = false;
    bool listed = false;
    PrefValue value;
  };

  OpenResult openFile();
  OpenResult openMemory();
  OpenResult loadAndPrepare(bool memory);
  OpenResult loadTable(bool& hasTable);
  OpenResult classify(int rc) const;
  std::optional<std::string> moveAside(std::string& error);
  void closeDb();
  uint32_t find(std::string_view key, uint64_t hash) const;
  uint32_t find(std::string_view key) const;
  uint32_t slot(std::string_view key);  // finds or adds (absent)
  uint32_t find(const PrefKey& key) const;
  uint32_t slot(const PrefKey& key);
  const PrefValue* present(uint32_t index) const;
  void grow();
  void touched(uint32_t index, bool wasChanged);
  template <class T>
  void put(uint32_t index, const T& v);
  void pass(bool wait);
  void startWriter();
  void stopWriter();
  void writerLoop();
  std::string write();
  void report(std::string_view line) const;
  void notify(const Slot& s, bool changed) const;

  std::string path_;
  std::function<void(std::string_view)> warn_;
  std::vector<std::pair<ObserverId, WriteObserver>> observers_;
  ObserverId nextObserver_ = 1;
  sqlite3* db_ = nullptr;  // the writer's once it runs
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* end_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;

  // Frame thread.
  std::deque<std::string> keys_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> table_;  // open addressing: slot index, or kNone; a power of two long
  mutable std::vector<uint32_t> byId_;  // PrefKey id -> slot index, or kNone
  std::vector<uint32_t> changed_;  // slots touched since the last hand-off (some may be clean again)
  size_t dirtyCount_ = 0;          // slots whose value differs from what was sent
  bool writerFailed_ = false;      // the last commit() found the writer failing
  bool readOnly_ = false;          // the file opened read-only: no writer
  std::string notSaved_;           // why nothing reaches the file this session (read-only, unopenable)
  std::vector<bool> lost_;         // without a writer: slots changed since the start
  size_t lostCount_ = 0;
  std::string lastError_;          // last error reported; a disk that stays full warns once
  mutable std::map<std::string, PrefValue, std::less<>> sorted_;
  mutable bool sortedStale_ = true;

  // Shared with the writer thread, under mutex_, which the writer never holds across SQLite work.
  // Batch n (counting from 1) lives in batches_[(n - 1) % 2]; a posted batch is the frame
  // thread's to add to until the writer takes it.
  Batch batches_[2];
  Batch* posted_ = nullptr;
  uint64_t posts_ = 0;     // batches posted
  uint64_t released_ = 0;  // the newest batch the writer has copied and given back
  uint64_t written_ = 0;   // the newest batch the writer has tried to commit
  uint64_t attempts_ = 0;
  size_t unsaved_ = 0;     // keys the writer still holds after its last attempt
  bool writerAsleep_ = false, retryNow_ = false, stop_ = false, failing_ = false;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::string writerError_;
  std::thread writer_;

  // Writer thread.
  std::vector<Carried> carry_;    // by slot index
  std::vector<uint32_t> carried_;  // slots with a change not yet on disk
};

}  // namespace dread
