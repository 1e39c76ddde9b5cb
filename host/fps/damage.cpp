#include "host/core/names.hpp"
#include "host/fps/damage.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/input.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {

// The Damageable behaviours of `o`, each handed to `add`.
template <class Add>
void damageablesOf(const GameObject& o, bool skipZones, Add&& add) {
  for (auto& c : o.components()) {
    if (!dynamic_cast<Damageable*>(c.get())) continue;
    if (skipZones && dynamic_cast<HitZone*>(c.get())) continue;
    add(c.get());
  }
}

// The behaviours one hit reaches: an object's few fit in place, so a hit allocates nothing.
class Targets {
 public:
  void add(Behaviour* b) {
    if (count_ < near_.size())
      near_[count_++] = Ref<Behaviour>(b);
    else
      more_.emplace_back(b);
  }
  bool empty() const { return count_ == 0; }
  template <class F>
  void each(F&& f) const {
    for (size_t i = 0; i < count_; ++i) f(near_[i]);
    for (const auto& r : more_) f(r);
  }

 private:
  std::array<Ref<Behaviour>, 8> near_;
  size_t count_ = 0;
  std::vector<Ref<Behaviour>> more_;
};

// Calls each behaviour as one guarded call: a missing reference inside a
// character's handling is logged against that character and the rest go on.
int callAll(const Targets& targets, const DamageHit& h) {
  int reached = 0;
  targets.each([&](const Ref<Behaviour>& ref) {
    Behaviour* b = ref.get();
    auto* d = dynamic_cast<Damageable*>(b);
    if (!d) return;  // gone meanwhile
    ++reached;
    auto call = [&] {
      d->ApplyDamage(h.damage, h.attackDir, h.attackerPos, h.attacker, h.isPlayer, h.isExplosion, h.hitBody,
                     h.bodyForce);
    };
    if (RunContext* r = RunContext::currentOrNull()) r->guarded(*b, "ApplyDamage", call);
    else call();
  });
  return reached;
}

// From `o` up, the first object with a Damageable behaviour (hit zones counted or not).
void nearestDamageables(GameObject* o, bool skipZones, Targets& out) {
  for (; o && out.empty(); o = o->parent()) damageablesOf(*o, skipZones, [&](Behaviour* b) { out.add(b); });
}

void collectInRange(const GameObject& o, glm::vec3 center, float radius, const GameObject* spare,
                    std::vector<Ref<Behaviour>>& out) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  if (&o != spare && glm::length(o.position() - center) <= radius) {
    damageablesOf(o, true, [&](Behaviour* b) { out.emplace_back(b); });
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
  Targets targets;
  nearestDamageables(&target, false, targets);
  return callAll(targets, hit);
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
  r.field(DREAD_NAMED(WeaponHandling, view))
      .field(DREAD_NAMED(WeaponHandling, range))
      .field(DREAD_NAMED(WeaponHandling, damage))
      .field(DREAD_NAMED(WeaponHandling, layerMask))
      .field(DREAD_NAMED(WeaponHandling, meleeSwingDelay))
      .field(DREAD_NAMED(WeaponHandling, meleeActive))
      .state(DREAD_NAMED(WeaponHandling, shots))
      .state(DREAD_NAMED(WeaponHandling, hits))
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
    Targets one;
    one.add(b);
    reached += callAll(one, h);
  }
  return reached;
}

DREAD_REGISTER(Explosion) {
  r.field(DREAD_NAMED(Explosion, radius))
      .field(DREAD_NAMED(Explosion, damage))
      .field(DREAD_NAMED(Explosion, explodeOnStart))
      .state(DREAD_NAMED(Explosion, reached))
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
  Targets targets;
  nearestDamageables(gameObject().parent(), true, targets);
  callAll(targets, h);
}

DREAD_REGISTER(HitZone) { r.field(DREAD_NAMED(HitZone, damageFactor)).field(DREAD_NAMED(HitZone, force)); }
DREAD_DESCRIBE(HitZone, "A limb of a character: passes hits on to the character with damageFactor and force.")

}  // namespace dread
