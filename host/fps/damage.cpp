#include "host/core/names.hpp"
#include "host/fps/damage.hpp"

#include <algorithm>
#include <cmath>

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/input.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {

std::vector<Ref<Behaviour>> damageablesOf(const GameObject& o, bool skipZones) {
  std::vector<Ref<Behaviour>> out;
  for (auto& c : o.components()) {
    if (!dynamic_cast<Damageable*>(c.get())) continue;
    if (skipZones && dynamic_cast<HitZone*>(c.get())) continue;
    out.emplace_back(c.get());
  }
  return out;
}

// Calls each behaviour as one guarded call: a missing reference inside a
// character's handling is logged against that character and the rest go on.
int callAll(const std::vector<Ref<Behaviour>>& targets, const DamageHit& h) {
  int reached = 0;
  for (auto& ref : targets) {
    Behaviour* b = ref.get();
    auto* d = dynamic_cast<Damageable*>(b);
    if (!d) continue;  // gone meanwhile
    ++reached;
    auto call = [&] {
      d->ApplyDamage(h.damage, h.attackDir, h.attackerPos, h.attacker, h.isPlayer, h.isExplosion, h.hitBody,
                     h.bodyForce);
    };
    if (RunContext* r = RunContext::currentOrNull()) r->guarded(*b, "ApplyDamage", call);
    else call();
  }
  return reached;
}

// From `o` up, the first object with a Damageable behaviour (hit zones counted or not).
std::vector<Ref<Behaviour>> nearestDamageables(GameObject* o, bool skipZones) {
  for (; o; o = o->parent()) {
    auto found = damageablesOf(*o, skipZones);
    if (!found.empty()) return found;
  }
  return {};
}

void collectInRange(const GameObject& o, glm::vec3 center, float radius, const GameObject* spare,
                    std::vector<Ref<Behaviour>>& out) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  if (&o != spare && glm::length(o.position() - center) <= radius) {
    auto found = damageablesOf(o, true);
    out.insert(out.end(), found.begin(), found.end());
  }
  for (auto& ch : o.children()) collectInRange(*ch, center, radius, spare, out);
}

}  // namespace

glm::vec3 directionOf(glm::vec3 v) {
  float len = glm::length(v);
  return len < 1e-5f ? glm::vec3(0.0f) : v / len;
}

int deliverDamage(GameObject& target, const DamageHit& hit) {
  if (!target.activeInHierarchy()) return 0;  // an inactive object's behaviours do nothing
  return callAll(nearestDamageables(&target, false), hit);
}

// ---- the player's weapon ------------------------------------------------------

void WeaponHandling::update() {
  if (RunContext::current().input().getButtonDown(names::kFire)) Fire();
}

GameObject& WeaponHandling::playerObject() const {
  if (auto* pc = gameObject().getInParents<PlayerController>()) return pc->gameObject();
  return gameObject();
}

void WeaponHandling::Fire() {
  ++shots;
  GameObject& eye = view.isSet() ? *view : gameObject();
  const glm::vec3 origin = eye.position();
  const glm::vec3 dir = eye.forward();
  RaycastHit hit;
  if (!Physics::Raycast(origin, dir, hit, range, layerMask)) return;
  strike(hit, origin, dir);
}

void WeaponHandling::strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 direction) {
  GameObject* struck = hit.colliderObject ? hit.colliderObject : hit.object;
  if (!struck) return;
  DamageHit h;
  h.damage = damage;
  h.attackDir = direction;
  h.attackerPos = origin;
  h.attacker = &playerObject();
  h.isPlayer = true;
  if (deliverDamage(*struck, h) > 0) ++hits;
}

DREAD_REGISTER(WeaponHandling) {
  r.field(DREAD_NAMED(WeaponHandling, view).help("the eye of the shot; own object when unset"))
      .field(DREAD_NAMED(WeaponHandling, range).help("reach of the shot in units"))
      .field(DREAD_NAMED(WeaponHandling, damage).help("hit points taken by a hit"))
      .field(DREAD_NAMED(WeaponHandling, layerMask).help("the layers the ray can hit (a bit per layer)"))
      .field(DREAD_NAMED(WeaponHandling, meleeSwingDelay).help("seconds from the swing to the hit"))
      .field(DREAD_NAMED(WeaponHandling, meleeActive).help("whether the weapon strikes in melee instead of shooting"))
      .state(DREAD_NAMED(WeaponHandling, shots).help("number of shots fired"))
      .state(DREAD_NAMED(WeaponHandling, hits).help("number of hits delivered"))
      .op(DREAD_NAMED(WeaponHandling, Fire));
}
DREAD_DESCRIBE(WeaponHandling, "The player's weapon: Fire casts a ray and delivers a hit to what it strikes.")

// ---- explosions ---------------------------------------------------------------

void Explosion::start() {
  if (explodeOnStart) Explode();
}

void Explosion::Explode() {
  Scene* s = gameObject().scene();
  reached = s ? damageWithin(*s, gameObject().position(), radius, damage, &gameObject()) : 0;
}

int Explosion::damageWithin(Scene& scene, glm::vec3 center, float radius, float damage, GameObject* attacker) {
  // Collected before any call: a death makes copies of templates, which changes the scene's lists.
  std::vector<Ref<Behaviour>> targets;
  for (auto& root : scene.roots()) collectInRange(*root, center, radius, attacker, targets);
  int reached = 0;
  for (auto& ref : targets) {
    Behaviour* b = ref.get();
    if (!b) continue;
    DamageHit h;
    h.damage = damage;
    h.attackDir = directionOf(b->gameObject().position() - center);
    h.attackerPos = center;
    h.attacker = attacker;
    h.isExplosion = true;
    reached += callAll({ref}, h);
  }
  return reached;
}

DREAD_REGISTER(Explosion) {
  r.field(DREAD_NAMED(Explosion, radius).help("reach in units from its object"))
      .field(DREAD_NAMED(Explosion, damage).help("hit points taken from every character in range"))
      .field(DREAD_NAMED(Explosion, explodeOnStart).help("whether it explodes when the scene starts"))
      .state(DREAD_NAMED(Explosion, reached).help("state: behaviours reached by the last explosion"))
      .op(DREAD_NAMED(Explosion, Explode));
}
DREAD_DESCRIBE(Explosion, "Damages every character within radius of its object with the full damage, credited to this object.")

// ---- hit zones ----------------------------------------------------------------

void HitZone::ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, GameObject* attacker,
                          bool isPlayer, bool isExplosion, Rigidbody*, float) {
  DamageHit h;
  h.damage = damage * damageFactor;
  h.attackDir = attackDir;
  h.attackerPos = attackerPos;
  h.attacker = attacker;
  h.isPlayer = isPlayer;
  h.isExplosion = isExplosion;
  h.hitBody = gameObject().get<Rigidbody>();
  h.bodyForce = force;
  callAll(nearestDamageables(gameObject().parent(), true), h);
}

DREAD_REGISTER(HitZone) { r.field(DREAD_NAMED(HitZone, damageFactor).help("multiplier on the damage of a hit on this limb")).field(DREAD_NAMED(HitZone, force).help("push given to the body on a hit")); }
DREAD_DESCRIBE(HitZone, "A limb of a character: passes hits on to the character with damageFactor and force.")

}  // namespace dread
