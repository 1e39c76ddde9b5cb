#pragma once
// Hot reload of what the view holds itself, beside the scene and pictures that
// host/scene_reload.hpp reads again: the clips of the asset list into the mix, and
// the content's shaders into the renderer. A file that no longer reads leaves the
// old sound or program in use and says why ("FILE:LINE:COL: error: ...").
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dread {
class Runtime;
struct AudioClip;
}  // namespace dread

namespace dread::view {

class Mixer;
class SceneRenderer;

class AssetReload {
 public:
  // Looks at every watched file's time (so at most about once a second) and reads again
  // those that changed. The first call takes the files as they are; the mixer or the
  // renderer may be null (no sound device, no window).
  void check(const Runtime& rt, Mixer* mixer, SceneRenderer* renderer);
  // Why an old sound or program stays in use; a file's errors go once it reads again.
  const std::vector<std::string>& errors() const { return errors_; }
  // The files the last check read again, and whether any of the changed ones failed.
  const std::vector<std::filesystem::path>& read() const { return read_; }
  bool failed() const { return failed_; }

 private:
  struct Watched {
    std::filesystem::path file;
    std::filesystem::file_time_type stamp{};
    uintmax_t size = 0;
    const AudioClip* clip = nullptr;  // null: a shader
    std::string error;
  };
  bool listed_ = false;
  std::filesystem::path shaderFolder_;
  std::string shaderError_;
  std::vector<Watched> files_;
  std::vector<std::string> errors_;
  std::vector<std::filesystem::path> read_;
  bool failed_ = false;
};

}  // namespace dread::view
