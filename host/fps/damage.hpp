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
#include "host/core/sequence.hpp"
#include "host/platform/physics.hpp"

namespace dread {

class Scene;
class Text;

// One hit, as the sources hand it on.
struct Hit {
  float damage = 0.0f;
  glm::vec3 attackDir{0.0f};
  glm::vec3 attackerPos{0.0f};
  GameObject* attacker = nullptr;
  bool isPlayer = false;
  bool isExplosion = false;
  Rigidbody* hitBody = nullptr;
  float bodyForce = 0.0f;
};

struct Damageable {
  virtual ~Damageable() = default;
  virtual void ApplyDamage(const Hit& hit) = 0;
};

// Unit vector of `v`; the zero vector when `v` is too short to have a direction.
glm::vec3 directionOf(glm::vec3 v);

// Delivers `hit` as described above. Returns the number of behaviours reached.
int deliverDamage(GameObject& target, const Hit& hit);

// The player's weapon handling: two weapons, the pistol (`weapon` 0) and the
// melee weapon (1). "Fire" fires the pistol or swings; "Reload" reloads;
// "Weapon" switches. The object that a hit credits is the nearest object,
// from this one up, with a PlayerController (else this object).
//
// Pistol: a shot is a ray from the view's position along its forward,
// `range` long, dealing `damage` (a hit zone scales it by its body part); at
// most `fireRate` shots a second, one round of the magazine each; an empty
// magazine reloads by itself. A reload takes `reloadTime` seconds and fills the
// magazine from the reserve. Each shot is heard by the enemies near it.
// Melee: a swing strikes `meleeSwingTime` seconds after the press, with
// `meleeDamage`, whatever is within `meleeReach` along the view; `meleeActive`
// is on from the press to the strike, as characters read it for backstabs.
class WeaponHandling : public Behaviour {
 public:
  void start() override;
  void update() override;
  // One shot of the pistol (or a swing while the melee weapon is held).
  void Fire();
  void Reload();
  void SwitchWeapon();
  void Swing();
  Sequence Reloading();
  Sequence Swinging();
  // Ammunition from a pickup: into the reserve.
  void AddAmmo(int32_t rounds);
  // What a shot that struck `hit` does (split from Fire for the ray's sake).
  void strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 direction, float amount);
  void strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 direction) { strike(hit, origin, direction, damage); }
  GameObject& playerObject() const;
  void showAmmo();

  Ref<GameObject> view;  // the eye of the shot; own object when unset
  float range = 100.0f;
  float damage = 25.0f;
  int32_t layerMask = kDefaultRaycastLayers;
  int32_t weapon = 0;  // 0: pistol, 1: melee
  // The pistol
  bool limitedAmmo = false;  // with it, shots take rounds of the magazine
  int32_t magazineSize = 12;
  int32_t ammo = 12;          // rounds in the magazine
  int32_t reserveAmmo = 36;
  float reloadTime = 1.5f;
  float fireRate = 4.0f;
  // The melee weapon
  float meleeDamage = 50.0f;
  float meleeReach = 1.6f;
  float meleeSwingTime = 0.35f;
  // The current weapon, as characters read it for backstabs.
  float meleeSwingDelay = 0.0f;
  bool meleeActive = false;
  Ref<Text> ammoLabel;  // shows "magazine / reserve" when set

  int32_t shots = 0;  // state
  int32_t hits = 0;   // state
  bool reloading = false;  // state
  double lastShot = -1e9;  // game time of the last shot

 private:
  float savedSwingDelay_ = 0.0f;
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
  void ApplyDamage(const Hit& hit) override;

  float damageFactor = 1.0f;
  float force = 0.0f;
};

}  // namespace dread
