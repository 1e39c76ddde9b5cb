// Placeholder bodies so that the game builds until the Bullet world lands.
#include "host/physics.hpp"

#include "host/registry.hpp"

namespace dread {

// This full definition has to come before the constructor and destructor below: make_unique and
// the deletion by unique_ptr both need a complete type, and the header only declares it.
struct PhysicsImpl {};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(Runtime&, float) {}

Collider::~Collider() = default;
void Collider::onEnable() {}
void Collider::onDisable() {}
void Collider::onShapeChanged() {}
// Nothing is cached: the lookup runs on each call, so a change of parent shows at the next call.
// The result is null-checked by callers when a volume may stand without a body.
Rigidbody* Collider::attachedRigidbody() const { return gameObject().getInParents<Rigidbody>(); }
Rigidbody::~Rigidbody() = default;
void Rigidbody::onEnable() {}
void Rigidbody::onDisable() {}
void Rigidbody::AddForce(glm::vec3, ForceMode) {}
void Rigidbody::setKinematic(bool k) { isKinematic = k; }
void Rigidbody::freezeRotation(bool f) { freezeRotation_ = f; }
glm::vec3 Rigidbody::velocity() const { return glm::vec3(0); }
CharacterController::~CharacterController() = default;
void CharacterController::onEnable() {}
void CharacterController::onDisable() {}
// The whole delta is added to the position in one go: from (1, 0, 2), a delta of (0, 0, 0.5) gives
// (1, 0, 2.5). Calls through motorMove end here too.
void CharacterController::Move(glm::vec3 delta) { gameObject().setPosition(gameObject().position() + delta); }
// The hit argument is left as the caller passed it, so its fields mean something only after a true
// result.
bool Physics::Raycast(glm::vec3, glm::vec3, RaycastHit&, float, int) { return false; }
bool Physics::SphereCast(glm::vec3, float, glm::vec3, RaycastHit&, float, int) { return false; }
void Physics::IgnoreCollision(Collider&, Collider&, bool) {}
void Physics::IgnoreCollision(Collider&, CharacterController&, bool) {}
glm::vec3 Physics::gravity() { return {0.0f, -9.81f, 0.0f}; }

DREAD_REGISTER(BoxCollider) {
  r.field("isTrigger", &BoxCollider::isTrigger).field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}
DREAD_REGISTER(SphereCollider) {
  r.field("isTrigger", &SphereCollider::isTrigger).field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}
DREAD_REGISTER(CapsuleCollider) {
  r.field("isTrigger", &CapsuleCollider::isTrigger)
      .field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}
// The registered name "freezeRotation" differs from its member, freezeRotation_, because the plain
// name belongs to the method. The body handle and pendingVelocity are run-time values and stay out
// of the list.
DREAD_REGISTER(Rigidbody) {
  r.field("mass", &Rigidbody::mass)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("freezeRotation", &Rigidbody::freezeRotation_)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag);
}
DREAD_REGISTER(CharacterController) {
  r.field("center", &CharacterController::center)
      .field("radius", &CharacterController::radius)
      .field("height", &CharacterController::height)
      .field("skinWidth", &CharacterController::skinWidth)
      .field("slopeLimit", &CharacterController::slopeLimit)
      .field("stepOffset", &CharacterController::stepOffset);
}

}  // namespace dread
