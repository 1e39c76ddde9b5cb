/*
 * Hands out copies of template objects and takes them back for reuse. Awake records the scene's
 * pool in a shared handle, which instance() reads, so there is no pool to find before that.
 * Entries stay in the list while their copy is in use; whether a copy is free is read from its
 * active flag.
 */
#include "host/fps/object_pool.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

namespace {
// A handle, not a pointer: the pool dies with its scene and a dead handle reads null.
Ref<ObjectPool>& current() {
  static Ref<ObjectPool> pool;
  return pool;
}
}  // namespace

void ObjectPool::awake() {
  ObjectPool* live = current().get();
  // A dead handle or a pool of another scene is replaced; only a live pool in this same scene
  // keeps its place.
  if (live && live != this && live->gameObject().scene() == gameObject().scene()) {
    RunContext::current().warn("A second ObjectPool on '" + gameObject().path() + "' is ignored; the scene's pool is on '" +
              live->gameObject().path() + "'");
    return;
  }
  current() = this;
}

ObjectPool* ObjectPool::instance() { return current().get(); }

GameObject& ObjectPool::Spawn(const GameObject& original, glm::vec3 position, glm::quat rotation,
                              GameObject* parent) {
  for (Entry& e : entries_) {
    GameObject* o = e.object.get();
    // A copy that was deactivated without Return also counts as free.
    if (!o || o->destroyRequested() || o->activeSelf() || !(e.original == original.handle())) continue;
    // Activation comes last, so code that runs on it finds the new parent and pose.
    o->setParent(parent);
    o->setPosition(position);
    o->setRotation(rotation);
    o->SetActive(true);
    ++reused;
    return *o;
  }
  GameObject& made = RunContext::current().instantiate(original, position, rotation, parent);
  entries_.push_back({Ref<GameObject>(&made), original.handle()});
  ++spawned;
  return made;
}

void ObjectPool::Return(GameObject& o) {
  o.setParent(&gameObject());
  o.SetActive(false);
  // An object already listed keeps its entry and its original, so returning it twice adds no
  // duplicate.
  for (const Entry& e : entries_)
    if (e.object.get() == &o) return;
  // The empty handle matches no real original, so Spawn does not hand this object out.
  entries_.push_back({Ref<GameObject>(&o), Handle{}});  // placed by the scene, not copied here
}

DREAD_REGISTER(ObjectPool) { r.state(DREAD_NAMED(ObjectPool, spawned).help("copies made (not reuses), for checks")).state(DREAD_NAMED(ObjectPool, reused).help("copies handed out again instead of made, for checks")); }
DREAD_DESCRIBE(ObjectPool, "The scene's pool of reusable objects (impact marks and the like); one per scene.")

}  // namespace dread
