#pragma once
// Physics: collision volumes, rigid bodies, the character mover, trigger
// reports and scene queries, on Bullet. Each scene owns one world.
//
// Membership: a volume (collider or mover) is in the world while its behaviour
// is enabled on an active object; disabling, deactivating or destroying takes
// it out. A collider belongs to the enabled Rigidbody on its own object or the
// nearest parent (the body's compound shape), else it is static. Shapes use
// the object's lossy scale and `center`; the mover's capsule stands upright.
//
// A step (PhysicsWorld::step, once per fixed step, one Bullet step of dt):
// field changes of bodies are applied; volumes whose object moved and bodies
// whose object was moved by the game go to where their objects are (a moved
// dynamic body keeps its velocity); the world steps; dynamic bodies write their
// poses back to their objects; then trigger reports.
//
// Trigger reports: a pair is a trigger volume and another volume or mover that
// overlap, not on the same object or body, where at least one side has a rigid
// body (kinematic ones count) or is a mover, and not excluded by
// IgnoreCollision. Enter at the first step of overlap, stay at every step of
// overlap (the first one included, after the enter), leave at the first step
// without it. Each report goes to every
// behaviour, enabled or not, of the trigger's object (with the other volume's
// object), of the other volume's object (with the trigger's object) and of the
// body object of either side when it is not the volume's own, each while that
// object is active. A volume that leaves the world ends its pairs with no
// report, and coming back is a new overlap. Order: pairs in the order they
// began; pairs that begin in the same step by the join order of their volumes.
//
// Queries (Raycast, SphereCast) see the world as the last step, or a volume's
// joining, left it; a mover is where its last Move or step put it. They test
// volumes whose object's layer is in `layerMask` (default: all but layer 2),
// trigger volumes only when `Content::queriesHitTriggers` is on (a ray may say
// otherwise for itself, QueryTriggers), and movers.
// A volume that contains the ray's origin (or that the sphere overlaps at its
// start) is not hit. The hit's `object` is the body's object if the volume
// belongs to a body, else the volume's own; `colliderObject` is always the
// volume's own; `collider` is null for a mover.
//
// The mover (CharacterController::Move) sweeps its capsule along the move and
// slides along solid volumes and bodies (triggers never block), steps up
// ledges no higher than `stepOffset` when it stood on the ground, treats
// slopes steeper than `slopeLimit` as walls, and is grounded when its last
// move touched a surface it can stand on. Bodies collide with it; it pushes
// none. Collision exclusion between a body's volume and something else
// excludes the whole body from that thing's simulated contacts (queries,
// reports and the mover honour it volume by volume).
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"

namespace dread {

// Something that moves a body with collisions (the character mover); the
// scenario's walk uses it when the walker has one.
struct CharacterMotor {
  virtual ~CharacterMotor() = default;
  virtual void motorMove(glm::vec3 delta) = 0;
};

class RunContext;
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
  glm::vec3 angularVelocity() const;  // radians a second, about world axes
  bool sleeping() const;              // at rest and left out of the steps until something wakes it

  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  bool rotationFrozen = false;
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
  bool isGrounded() const { return grounded; }

  glm::vec3 center{0.0f, 0.0f, 0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  float skinWidth = 0.08f;
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;

  void* body = nullptr;  // internal
  bool grounded = false;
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

// Whether a query is stopped by trigger volumes: as the project setting
// `queriesHitTriggers` says, never, or always.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct Physics {
  // First hit along the ray within maxDistance, against `layerMask`.
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                      int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit,
                         float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers);
  // Volumes (or a volume and a character mover) that no longer collide or report each other.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static void IgnoreCollision(Collider& a, CharacterController& b, bool ignore = true);
  static glm::vec3 gravity();
  // Puts every volume and body where its object now stands, so that a query
  // right after objects were moved in code meets them there (not at the next step).
  static void SyncTransforms();
};

// What a view draws the physics world with: every volume and mover where the
// world last placed it, and a line for each trigger overlap it is reporting.
struct DebugDraw {
  enum class Role {
    Static,     // a solid volume that belongs to no body
    Trigger,    // a trigger volume, static or on a body
    Body,       // a solid volume of a dynamic rigid body
    Kinematic,  // a solid volume of a kinematic rigid body
    Mover,      // the character mover's capsule
  };
  virtual ~DebugDraw() = default;
  virtual void line(glm::vec3 from, glm::vec3 to, Role role) = 0;
  virtual void box(glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents, Role role) = 0;
  virtual void sphere(glm::vec3 center, float radius, Role role) = 0;
  // `axis`: unit direction of the capsule's length in the world; `halfHeight`
  // is half its straight part (the caps come on top of it).
  virtual void capsule(glm::vec3 center, glm::vec3 axis, float radius, float halfHeight, Role role) = 0;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // One fixed step: objects' transforms go to the world, the world steps, moved
  // bodies go back to their objects, then trigger enter / stay / leave reports.
  void step(RunContext& world, float dt);
  // Hands every volume, mover and trigger overlap to `draw`; changes nothing.
  void debugDraw(DebugDraw& draw) const;
  // For tests: Bullet's own island bookkeeping, and a contact test from every
  // mover and body for trigger overlaps, in place of the lean ones. Both ways
  // must give the same motion and the same reports, bit for bit.
  void useReferencePaths(bool on);
  PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsImpl> impl_;
};

}  // namespace dread
