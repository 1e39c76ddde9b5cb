#pragma once
// Hot reload for a live session: the running scene is read again when its file
// changes on disk, and the player stays where they stand; a picture of the
// asset list is read again in place. A file that no longer reads leaves the old
// scene (or picture) in use and says why, at its FILE:LINE:COL.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dread {

class Runtime;
class Scene;
class Texture2D;

// Whether `file` changed since `stamp` and `size` were taken (and takes them anew); an
// unreadable file is no change (an editor that writes by rename leaves it missing for a moment).
bool fileChanged(const std::filesystem::path& file, std::filesystem::file_time_type& stamp, uintmax_t& size);

class SceneReload {
 public:
  enum class Result { Unchanged, Reloaded, Failed };

  // Looks at the files' times at most once per `interval` seconds of the caller's clock.
  explicit SceneReload(double interval = 1.0) : interval_(interval) {}

  // Called between frames with the caller's clock (seconds); cheap when nothing is due.
  Result poll(Runtime& rt, double now);
  // Looks now. A scene the runtime changed to (a level's end, a reload) is watched
  // from its current state on: only a later change of its file reloads it.
  // Failed when anything that changed could not be read, else Reloaded when
  // anything was read again.
  Result check(Runtime& rt);

  // Takes the scene file as it is now as seen: for a change the session made itself
  // (the inspector saving its edits into the running scene's file, which it shows).
  void acknowledge() {
    if (!scene_.file.empty()) changed(scene_);
  }

  // What keeps the old scene or picture in use, each "FILE:LINE:COL: error: ...";
  // a file's errors go once it reads again (or, for the scene, once another runs).
  const std::vector<std::string>& errors() const { return errors_; }
  // The files the last check read again.
  const std::vector<std::filesystem::path>& read() const { return read_; }
  const std::filesystem::path& file() const { return scene_.file; }

 private:
  struct Watched {
    std::filesystem::path file;
    std::filesystem::file_time_type stamp{};
    uintmax_t size = 0;
    Texture2D* picture = nullptr;
    std::string error;
  };
  static bool changed(Watched& w);
  bool reloadScene(Runtime& rt);
  void gatherErrors();

  double interval_;
  double next_ = 0.0;
  const Scene* watched_ = nullptr;
  bool picturesListed_ = false;
  Watched scene_;
  std::vector<Watched> pictures_;
  std::vector<std::string> errors_;
  std::vector<std::filesystem::path> read_;
};

}  // namespace dread
