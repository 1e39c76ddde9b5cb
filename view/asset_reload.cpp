/*
 * Polls a list of sound and shader files and hands changed ones to the mixer or the renderer. The
 * first check builds the list and takes each file's stamp and size; later checks compare with
 * those. Clips are read again one by one, but a change to a shader reloads the whole folder. The
 * error list is put together from what each clip and the shaders last reported.
 */
#include "view/asset_reload.hpp"

#include <algorithm>

#include "host/core/assets.hpp"
#include "host/runtime.hpp"
#include "host/scene_reload.hpp"
#include "view/renderer.hpp"
#include "view/sound.hpp"

namespace dread::view {

namespace {
bool isShader(const std::filesystem::path& f) {
  const auto e = f.extension();
  return e == ".vert" || e == ".frag" || e == ".glsl";
}
}  // namespace

void AssetReload::check(const Runtime& rt, Mixer* mixer, SceneRenderer* renderer) {
  read_.clear();
  failed_ = false;
  if (!listed_) {
    // The asset list and the shader folder are listed once per run.
    listed_ = true;
    // Clips are listed only when there is a mixer, so once some are listed, later calls have to
    // pass one too.
    for (const std::string& name : rt.content.assets().names<AudioClip>())
      if (const AudioClip* c = rt.content.assets().find<AudioClip>(name); c && !c->file.empty() && mixer)
        files_.push_back({c->file, {}, 0, c, {}});
    std::error_code ec;
    if (renderer)
      for (const auto& e : std::filesystem::directory_iterator(rt.content.root() / "shaders", ec))
        if (isShader(e.path())) {
          shaderFolder_ = e.path().parent_path();
          files_.push_back({e.path(), {}, 0, nullptr, {}});
        }
    for (Watched& w : files_) fileChanged(w.file, w.stamp, w.size);
    return;
  }
  bool shadersChanged = false, errorsChanged = false;
  for (Watched& w : files_) {
    if (!fileChanged(w.file, w.stamp, w.size)) continue;
    if (!w.clip) {
      shadersChanged = true;
      read_.push_back(w.file);
      continue;
    }
    std::string error;
    const bool ok = mixer->reloadClip(*w.clip, error);
    // A failure, or a success that clears an old error, asks for a new error list; a success with
    // no error before it does not.
    errorsChanged = errorsChanged || ok != w.error.empty() || !ok;
    w.error = ok ? std::string() : error;
    failed_ = failed_ || !ok;
    if (ok) read_.push_back(w.file);
  }
  if (shadersChanged) {
    // The programs are linked from all the folder's shaders at once: one that fails keeps them all.
    std::string error;
    const bool ok = renderer->reloadShaders(shaderFolder_, error);
    errorsChanged = true;
    shaderError_ = ok ? std::string() : error;
    failed_ = failed_ || !ok;
    // read_ names what was taken into use, so the shaders added above come out again; clips stay.
    if (!ok) std::erase_if(read_, [](const std::filesystem::path& f) { return isShader(f); });
  }
  if (!errorsChanged) return;
  errors_.clear();
  for (const Watched& w : files_)
    if (!w.error.empty()) errors_.push_back(w.error);
  // One entry per line: "a\nb\n" gives a and b, and the last newline adds no empty entry.
  for (size_t from = 0; from < shaderError_.size();) {
    const size_t nl = std::min(shaderError_.find('\n', from), shaderError_.size());
    errors_.push_back(shaderError_.substr(from, nl - from));
    from = nl + 1;
  }
}

}  // namespace dread::view
