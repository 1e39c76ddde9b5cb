#pragma once
// Hot reload for a live session: the running scene is read again when its file
// changes on disk, and the player stays where they stand. A file that no longer
// reads leaves the old scene running and says why, at its FILE:LINE:COL.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dread {

class Runtime;
class Scene;

class SceneReload {
 public:
  enum class Result { Unchanged, Reloaded, Failed };

  // Looks at the file's time at most once per `interval` seconds of the caller's clock.
  explicit SceneReload(double interval = 1.0) : interval_(interval) {}

  // Called between frames with the caller's clock (seconds); cheap when nothing is due.
  Result poll(Runtime& rt, double now);
  // Looks now. A scene the runtime changed to (a level's end, a reload) is watched
  // from its current state on: only a later change of its file reloads it.
  Result check(Runtime& rt);

  // Takes the file as it is now as seen: for a change the session made itself (the
  // inspector saving its edits into the running scene's file, which it already shows).
  void acknowledge() {
    if (!file_.empty()) changed();
  }

  // The errors of the last failed reload, each "FILE:LINE:COL: error: ..."; empty
  // once a reload succeeds or the scene changes.
  const std::vector<std::string>& errors() const { return errors_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  bool changed();
  Result reload(Runtime& rt);

  double interval_;
  double next_ = 0.0;
  const Scene* watched_ = nullptr;
  std::filesystem::path file_;
  std::filesystem::file_time_type stamp_{};
  uintmax_t size_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace dread
