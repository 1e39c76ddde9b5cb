/*
 * Polls the running scene's file and the asset list's picture files for a new time or size, and
 * reads again those that changed. poll limits how often check runs; check handles the pictures
 * first, then the scene, and rebuilds the error list when an error may have come or gone. A stamp
 * is taken before the read is tried, so a file that fails to load is not tried again until it
 * changes once more.
 */
#include "host/scene_reload.hpp"

#include <system_error>

#include "host/platform/texture.hpp"
#include "host/runtime.hpp"

namespace dread {

SceneReload::Result SceneReload::poll(Runtime& rt, double now) {
  // A scene other than the watched one is checked without waiting for the interval. With an
  // interval of 1 and a check at 10.0, a poll at 10.5 returns here only if the scene is still the
  // same.
  if (now < next_ && rt.scene() == watched_) return Result::Unchanged;
  next_ = now + interval_;
  return check(rt);
}

bool fileChanged(const std::filesystem::path& file, std::filesystem::file_time_type& stamp, uintmax_t& size) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(file, ec);
  if (ec) return false;
  const uintmax_t n = std::filesystem::file_size(file, ec);
  if (ec || (t == stamp && n == size)) return false;
  stamp = t;
  size = n;
  return true;
}

bool SceneReload::changed(Watched& w) { return fileChanged(w.file, w.stamp, w.size); }

SceneReload::Result SceneReload::check(Runtime& rt) {
  read_.clear();
  bool failed = false, errorsChanged = false;
  if (!picturesListed_) {
    // The asset list is read once per run: its pictures are the same for every scene.
    picturesListed_ = true;
    for (const std::string& name : rt.content.assets().names<Texture2D>())
      if (Texture2D* t = rt.content.assets().findMutable<Texture2D>(name); t && !t->sourceFile.empty()) {
        // The zero stamp is replaced at once by the file's present one, so a picture is not
        // reloaded merely for being new to the list.
        pictures_.push_back({t->sourceFile, {}, 0, t, {}});
        changed(pictures_.back());
      }
  }
  for (Watched& p : pictures_) {
    if (!changed(p)) continue;
    std::string error;
    const bool ok = p.picture->reloadPng(rt.content.root(), error);
    failed = failed || !ok;
    errorsChanged = errorsChanged || ok != p.error.empty() || !ok;
    p.error = ok ? std::string() : p.file.string() + ": error: " + error;
    if (ok) read_.push_back(p.file);
  }
  Scene* scene = rt.scene();
  if (scene != watched_) {
    watched_ = scene;
    errorsChanged = errorsChanged || !scene_.error.empty();
    scene_ = Watched{};
    const int index = scene ? scene->buildIndex() : -1;
    // Only a scene whose index is in range and whose name matches the manifest gets a file; for
    // others the path stays empty and no file is looked at.
    if (scene && index >= 0 && index < static_cast<int>(rt.content.scenes().size()) &&
        rt.content.scenes()[static_cast<size_t>(index)] == scene->name())
      scene_.file = rt.content.sceneFile(index);
    if (!scene_.file.empty()) changed(scene_);  // its state now is the one loaded
  } else if (!scene_.file.empty() && changed(scene_)) {
    const bool ok = reloadScene(rt);
    failed = failed || !ok;
    errorsChanged = true;
    if (ok) read_.push_back(scene_.file);
  }
  if (errorsChanged) gatherErrors();
  if (failed) return Result::Failed;
  return read_.empty() ? Result::Unchanged : Result::Reloaded;
}

void SceneReload::gatherErrors() {
  errors_.clear();
  if (!scene_.error.empty()) {
    // One line per error of the scene file.
    size_t from = 0;
    // Only text that ends in a newline becomes an entry, so reloadScene must end each error with
    // one.
    for (size_t nl; (nl = scene_.error.find('\n', from)) != std::string::npos; from = nl + 1)
      errors_.push_back(scene_.error.substr(from, nl - from));
  }
  for (const Watched& p : pictures_)
    if (!p.error.empty()) errors_.push_back(p.error);
}

bool SceneReload::reloadScene(Runtime& rt) {
  // Where the player stands (the first object tagged Player), to put them back there.
  Scene& old = *rt.scene();
  std::string player;
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  // The path is kept instead of the pointer, because a load replaces the scene that owns the
  // object.
  if (GameObject* p = old.findFirstWithTag(internTag("Player"))) {
    player = p->path();
    position = p->position();
    rotation = p->rotation();
  }
  Diagnostics diags;
  if (!rt.loadSceneNow(old.buildIndex(), diags)) {
    // The old scene runs on; the file is looked at again when it changes again.
    scene_.error.clear();
    for (const Diagnostic& d : diags) scene_.error += d.format() + "\n";
    if (diags.empty()) scene_.error = scene_.file.string() + ": error: the scene did not load\n";
    return false;
  }
  scene_.error.clear();
  // Without this the next check would take the reloaded scene for a new one and stamp its file
  // afresh, losing an edit made in between.
  watched_ = rt.scene();
  if (!player.empty())
    if (GameObject* p = rt.scene()->find(player)) {
      p->setPosition(position);
      p->setRotation(rotation);
    }
  return true;
}

}  // namespace dread
