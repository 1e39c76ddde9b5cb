#pragma once
// Physics: collision volumes, rigid bodies, the character mover, trigger
// reports and scene queries, on Bullet. Volumes and bodies follow the
// transforms of their objects; a volume joins the world while its behaviour is
// enabled on an active object.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/behaviour.hpp"
#include "host/gameobject.hpp"
#include "host/scenario.hpp"

namespace dread {

class Runtime;
class Rigidbody;
struct PhysicsImpl;

inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);  // every layer but "rays ignore"
inline constexpr int kAllLayers = ~0;

class Collider : public Behaviour {
 public:
  Collider() = default;
  Collider(const Collider& o);  // a copy is a new volume, outside the world until enabled
  ~Collider() override;
  void onEnable() override;
  void onDisable() override;

  bool isTrigger = false;
  glm::vec3 center{0.0f};
  // The rigid body this volume belongs to: on its own object or the nearest parent.
  Rigidbody* attachedRigidbody() const;

  // Internal: the world's handle of this volume.
  void* body = nullptr;
  // Size, radius, center or trigger flag set by code take effect at the next
  // step or query anyway; this applies them at once.
  virtual void onShapeChanged();
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int32_t direction = 1;  // 0: x, 1: y, 2: z
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Behaviour {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;
  void onEnable() override;
  void onDisable() override;
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void setKinematic(bool k);
  void freezeRotation(bool f);
  glm::vec3 velocity() const;

  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  bool freezeRotation_ = false;
  float drag = 0.0f;
  float angularDrag = 0.05f;

  void* body = nullptr;  // internal
  glm::vec3 pendingVelocity{0.0f};  // impulses given before the body is in the world
};

// A capsule that moves with collisions, sliding along what it touches.
class CharacterController : public Behaviour, public CharacterMotor {
 public:
  CharacterController() = default;
  CharacterController(const CharacterController& o);
  ~CharacterController() override;
  void onEnable() override;
  void onDisable() override;
  // Moves by `delta` (world units), sliding along solid volumes; triggers never
  // block. Does nothing while the mover is not in the world (disabled, inactive).
  void Move(glm::vec3 delta);
  void motorMove(glm::vec3 delta) override { Move(delta); }
  bool isGrounded() const { return grounded_; }

  glm::vec3 center{0.0f, 0.0f, 0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  float skinWidth = 0.08f;
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;

  void* body = nullptr;  // internal
  bool grounded_ = false;
};

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;        // the volume hit (a character mover reports none)
  GameObject* colliderObject = nullptr;  // the volume's own object
  GameObject* object = nullptr;  // the rigid body's object, else the volume's own object
  Rigidbody* rigidbody = nullptr;
};

struct Physics {
  // First hit along the ray within maxDistance, against `layerMask`.
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                      int layerMask = kDefaultRaycastLayers);
  static bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit,
                         float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers);
  // Volumes (or a volume and a character mover) that no longer collide or report each other.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static void IgnoreCollision(Collider& a, CharacterController& b, bool ignore = true);
  static glm::vec3 gravity();
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // One fixed step: objects' transforms go to the world, the world steps, moved
  // bodies go back to their objects, then trigger enter / stay / leave reports.
  void step(Runtime& rt, float dt);
  PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsImpl> impl_;
};

}  // namespace dread
