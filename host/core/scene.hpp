#pragma once
// A loaded scene: its root objects, its templates, the index of active objects
// by tag, and the objects waiting for destruction at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/assets.hpp"
#include "host/core/gameobject.hpp"

namespace dread {

class PhysicsWorld;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  // Objects. A new object is inactive in hierarchy until the scene is live.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  GameObject& createTemplate(std::string name);  // never active, never found by tag
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  const std::vector<std::unique_ptr<GameObject>>& templates() const { return templates_; }
  GameObject* find(std::string_view path) const;  // "A/B/C" from the root, active or not
  GameObject* findTemplate(std::string_view name) const;

  // Active objects bearing a tag; inactive and template objects are never listed.
  // Destroyed objects are listed until the end of the frame in which they go.
  const std::vector<GameObject*>& findWithTag(TagId tag) const {
    return tag < byTag_.size() ? byTag_[tag] : noObjects();
  }
  const std::vector<GameObject*>& findWithTag(std::string_view tag) const { return findWithTag(internTag(tag)); }
  GameObject* findFirstWithTag(TagId tag) const;

  // The scene's physics world, made by the physics service (platform) when the scene starts, or on first use.
  PhysicsWorld& physics();
  // Resources made at run time (materials, textures, pictures) belong to the scene and end with it.
  Asset& keep(std::unique_ptr<Asset> resource) {
    resources_.push_back(std::move(resource));
    return *resources_.back();
  }
  size_t resourceCount() const { return resources_.size(); }
  bool live() const { return live_; }

  // Objects whose transform or parent changed since the last call, each once; their marks are
  // cleared. What lies below a listed object moved with it.
  template <class F>
  void takeMoved(F&& f) {
    movedTaken_.swap(moved_);
    for (GameObject* o : movedTaken_) o->movedSlot_ = GameObject::kNotMoved;
    for (GameObject* o : movedTaken_) f(*o);
    movedTaken_.clear();
  }

 private:
  friend class GameObject;
  friend class Runtime;
  void indexTag(GameObject& o, bool listed);
  static const std::vector<GameObject*>& noObjects();
  std::unique_ptr<GameObject> detach(GameObject& o);
  void unlistMoved(GameObject& o);

  std::string name_;
  int buildIndex_;
  bool live_ = false;
  // Before the objects, so that objects going with the scene can still leave the list.
  std::vector<GameObject*> moved_, movedTaken_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::vector<std::vector<GameObject*>> byTag_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<std::unique_ptr<Asset>> resources_;  // freed after the objects (see ~Scene)
  struct PhysicsDeleter {
    void operator()(PhysicsWorld* w) const;  // beside physics(), in the physics service
  };
  std::unique_ptr<PhysicsWorld, PhysicsDeleter> physics_;
};

}  // namespace dread
