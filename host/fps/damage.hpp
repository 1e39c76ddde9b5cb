#pragma once
// The framework's damage sources and how a hit reaches a character.
//
// A character takes hits through `Damageable` (CharacterDamage implements it).
// Hits are delivered to the nearest object, from the hit object up through its
// parents, that holds at least one Damageable behaviour: every Damageable
// behaviour of that object receives the hit, enabled or not, each call guarded
// like a hook so a content fault in one stops only that call. A hit object that
// is inactive in the hierarchy takes nothing.
//
// Sources:
//   WeaponHandling  the player's weapon: "Fire" casts a ray from the view
//   Explosion       every character within a radius
//   HitZone         a limb that passes a hit on to its character, scaled
//   the scenario step "damage"
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/physics.hpp"

namespace dread {

class Scene;

struct Damageable {
  virtual ~Damageable() = default;
  virtual void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, GameObject* attacker,
                           bool isPlayer, bool isExplosion, Rigidbody* hitBody, float bodyForce) = 0;
};

// One hit, as the sources hand it on.
struct DamageHit {
  float damage = 0.0f;
  glm::vec3 attackDir{0.0f};
  glm::vec3 attackerPos{0.0f};
  GameObject* attacker = nullptr;
  bool isPlayer = false;
  bool isExplosion = false;
  Rigidbody* hitBody = nullptr;
  float bodyForce = 0.0f;
};

// Unit vector of `v`; the zero vector when `v` is too short to have a direction.
glm::vec3 directionOf(glm::vec3 v);

// Delivers `hit` as described above. Returns the number of behaviours reached.
int deliverDamage(GameObject& target, const DamageHit& hit);

// The player's weapon handling: fires the current weapon and tells what it is.
// The object that the hit credits is the nearest object, from this one up,
// with a PlayerController (else this object).
class WeaponHandling : public Behaviour {
 public:
  void update() override;
  // One shot: a ray from the view's position along its forward.
  void Fire();
  // What a shot that struck `hit` does (split from Fire for the ray's sake).
  void strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 direction);
  GameObject& playerObject() const;

  Ref<GameObject> view;  // the eye of the shot; own object when unset
  float range = 100.0f;
  float damage = 25.0f;
  int32_t layerMask = kDefaultRaycastLayers;
  // The current weapon, as characters read it for backstabs.
  float meleeSwingDelay = 0.0f;
  bool meleeActive = false;

  int32_t shots = 0;  // state
  int32_t hits = 0;   // state
};

// An explosion: damages every character whose object is within `radius` of this
// object, the full damage regardless of distance, credited to this object.
class Explosion : public Behaviour {
 public:
  void start() override;
  void Explode();
  // Returns the number of behaviours reached. Characters are reached directly,
  // never through their hit zones; `attacker`'s own object is spared.
  static int damageWithin(Scene& scene, glm::vec3 center, float radius, float damage, GameObject* attacker);

  float radius = 5.0f;
  float damage = 100.0f;
  bool explodeOnStart = false;
  int32_t reached = 0;  // state: behaviours reached by the last explosion
};

// A limb of a character: a hit that reaches it goes on to the character (the
// nearest Damageable above it that is not a hit zone) with the damage times
// `damageFactor`, this limb's rigid body as the hit body and `force` as the
// body force; the rest of the hit is passed on as received.
class HitZone : public Behaviour, public Damageable {
 public:
  void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, GameObject* attacker, bool isPlayer,
                   bool isExplosion, Rigidbody* hitBody, float bodyForce) override;

  float damageFactor = 1.0f;
  float force = 0.0f;
};

}  // namespace dread
