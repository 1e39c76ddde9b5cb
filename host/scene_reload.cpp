#include "host/scene_reload.hpp"

#include <system_error>

#include "host/runtime.hpp"

namespace dread {

SceneReload::Result SceneReload::poll(Runtime& rt, double now) {
  if (now < next_ && rt.scene() == watched_) return Result::Unchanged;
  next_ = now + interval_;
  return check(rt);
}

// The file's time and size against the last seen; an unreadable file is no change
// (an editor that writes by rename leaves it missing for a moment).
bool SceneReload::changed() {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(file_, ec);
  if (ec) return false;
  const uintmax_t n = std::filesystem::file_size(file_, ec);
  if (ec || (t == stamp_ && n == size_)) return false;
  stamp_ = t;
  size_ = n;
  return true;
}

SceneReload::Result SceneReload::check(Runtime& rt) {
  Scene* scene = rt.scene();
  if (scene != watched_) {
    watched_ = scene;
    errors_.clear();
    file_.clear();
    const int index = scene ? scene->buildIndex() : -1;
    if (scene && index >= 0 && index < static_cast<int>(rt.content.scenes().size()) &&
        rt.content.scenes()[static_cast<size_t>(index)] == scene->name())
      file_ = rt.content.sceneFile(index);
    if (!file_.empty()) changed();  // its state now is the one loaded
    return Result::Unchanged;
  }
  if (file_.empty() || !changed()) return Result::Unchanged;
  return reload(rt);
}

SceneReload::Result SceneReload::reload(Runtime& rt) {
  // Where the player stands (the first object tagged Player), to put them back there.
  Scene& old = *rt.scene();
  std::string player;
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  if (GameObject* p = old.findFirstWithTag(internTag("Player"))) {
    player = p->path();
    position = p->position();
    rotation = p->rotation();
  }
  Diagnostics diags;
  if (!rt.loadSceneNow(old.buildIndex(), diags)) {
    // The old scene runs on; the file is looked at again when it changes again.
    errors_.clear();
    for (const Diagnostic& d : diags) errors_.push_back(d.format());
    if (errors_.empty()) errors_.push_back(file_.string() + ": error: the scene did not load");
    return Result::Failed;
  }
  errors_.clear();
  watched_ = rt.scene();
  if (!player.empty())
    if (GameObject* p = rt.scene()->find(player)) {
      p->setPosition(position);
      p->setRotation(rotation);
    }
  return Result::Reloaded;
}

}  // namespace dread
