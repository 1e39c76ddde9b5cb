/*
 * Switches an arrow between two states: stuck, as a kinematic child of what it hit, and freed, as
 * a solid body at top level. Strike sets the first and then delivers the player's hit; Release
 * sets the second, and ReleaseAllIn does so for a whole subtree. PickUpItem destroys the arrow's
 * object.
 */
#include "host/core/names.hpp"
#include "host/fps/arrow_object.hpp"

#include <vector>

#include "host/core/gameobject.hpp"
#include "host/fps/damage.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

void ArrowObject::Release() {
  GameObject& arrow = gameObject();
  arrow.setParent(nullptr);
  Ref<Rigidbody> body("Rigidbody (on the arrow)");
  body = arrow.get<Rigidbody>();
  body->setKinematic(false);
  Ref<BoxCollider> box("BoxCollider (on the arrow)");
  box = arrow.get<BoxCollider>();
  box->isTrigger = false;
  box->onShapeChanged();
  arrow.setTag(names::kUsable);
  falling = true;
}

void ArrowObject::Strike(GameObject& struck, glm::vec3 origin, glm::vec3 direction, float damage, GameObject* shooter) {
  GameObject& arrow = gameObject();
  arrow.setParent(&struck);
  if (Rigidbody* body = arrow.get<Rigidbody>()) body->setKinematic(true);
  if (BoxCollider* box = arrow.get<BoxCollider>()) {
    box->isTrigger = true;
    box->onShapeChanged();
  }
  falling = false;
  Hit h;
  h.damage = damage;
  h.attackDir = directionOf(direction);
  h.attackerPos = origin;
  h.attacker = shooter;
  h.isPlayer = true;
  // Sent last, so a handler that frees the arrows in the struck object finds this one already
  // parented there.
  deliverDamage(struck, h);
}

void ArrowObject::ReleaseAllIn(GameObject& root) {
  std::vector<ArrowObject*> arrows;
  // Gathered before any release, since Release takes each arrow out of its parent and so changes
  // the child lists being searched.
  root.getAllInChildren(arrows, true);
  std::vector<Ref<ArrowObject>> refs(arrows.begin(), arrows.end());
  for (auto& a : refs) a->Release();
}

void ArrowObject::PickUpItem(GameObject*) { RunContext::current().destroy(gameObject()); }

DREAD_REGISTER(ArrowObject) {
  r.field(DREAD_NAMED(ArrowObject, falling).help("whether the arrow is a freed one that drops as a body")).op(DREAD_NAMED(ArrowObject, PickUpItem));
}
DREAD_DESCRIBE(ArrowObject, "An arrow: strikes a character as the player's hit and sticks in it; freed arrows drop as usable bodies.")

}  // namespace dread
