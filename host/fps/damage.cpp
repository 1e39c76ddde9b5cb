/*
 * Turns shots, melee swings and explosions into Hit records and brings them to the behaviours that
 * take damage. A ray's hit goes through strike to deliverDamage, which climbs from the struck
 * object to the first one with a Damageable; a HitZone met there scales the hit and sends it
 * further up. Explosions skip the zones and call characters directly. Targets are gathered before
 * the first call, since a call may change the scene. The weapon sets reloading or meleeActive
 * before it starts a sequence, and the sequence clears the flag at its end, which bars a second
 * one meanwhile.
 */
#include "host/core/names.hpp"
#include "host/fps/damage.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/fps/npc_registry.hpp"
#include "host/fps/one_shot_sound.hpp"
#include "host/fps/player_controller.hpp"
#include "host/platform/ui.hpp"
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
    // Damageable does not derive from Behaviour, so a cast at run time finds the components that
    // implement both.
    if (!dynamic_cast<Damageable*>(c.get())) continue;
    if (skipZones && dynamic_cast<HitZone*>(c.get())) continue;
    add(c.get());
  }
}

// The behaviours one hit reaches: an object's few fit in place, so a hit allocates nothing.
class Targets {
 public:
  void add(Behaviour* b) {
    // count_ covers near_ alone and stops at 8: with ten targets it stays 8 and more_ holds the
    // other two.
    if (count_ < near_.size())
      near_[count_++] = Ref<Behaviour>(b);
    else
      more_.emplace_back(b);
  }
  // near_ fills first, so a count of zero means that more_ is empty as well.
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
int callAll(const Targets& targets, const Hit& h) {
  int reached = 0;
  targets.each([&](const Ref<Behaviour>& ref) {
    Behaviour* b = ref.get();
    auto* d = dynamic_cast<Damageable*>(b);
    if (!d) return;  // gone meanwhile
    // Counted before the call, so a behaviour whose handling fails still counts as reached.
    ++reached;
    auto call = [&] { d->ApplyDamage(h); };
    // With no run context there is nothing to guard the call, so it is made directly and an
    // exception goes on to the caller.
    if (RunContext* r = RunContext::currentOrNull()) r->guarded(*b, "ApplyDamage", call);
    else call();
  });
  return reached;
}

// From `o` up, the first object with a Damageable behaviour (hit zones counted or not).
void nearestDamageables(GameObject* o, bool skipZones, Targets& out) {
  // The climb ends at the first object that adds something, so `out` must come in empty.
  // Behaviours of objects further up are not added.
  for (; o && out.empty(); o = o->parent()) damageablesOf(*o, skipZones, [&](Behaviour* b) { out.add(b); });
}

void collectInRange(const GameObject& o, glm::vec3 center, float radius, const GameObject* spare,
                    std::vector<Ref<Behaviour>>& out) {
  // Leaves out the whole branch, children included.
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  // Distance is measured to the object's position, not its collider, and one exactly at the radius
  // is in range. Only the spared object itself is passed over; its children are still tested.
  if (&o != spare && glm::length(o.position() - center) <= radius) {
    // Zones are skipped so that a character takes the blast once, not once more for each limb in
    // range.
    damageablesOf(o, true, [&](Behaviour* b) { out.emplace_back(b); });
  }
  for (auto& ch : o.children()) collectInRange(*ch, center, radius, spare, out);
}

}  // namespace

glm::vec3 directionOf(glm::vec3 v) {
  float len = glm::length(v);
  // Dividing by a length near zero would give huge or undefined components, so such a vector
  // becomes zero instead.
  return len < 1e-5f ? glm::vec3(0.0f) : v / len;
}

int deliverDamage(GameObject& target, const Hit& hit) {
  if (!target.activeInHierarchy()) return 0;  // an inactive object's behaviours do nothing
  Targets targets;
  // Zones count here, so a struck limb applies its factor before the character gets the hit.
  nearestDamageables(&target, false, targets);
  return callAll(targets, hit);
}

// ---- the player's weapon ------------------------------------------------------

void WeaponHandling::start() {
  // Kept because SwitchWeapon overwrites meleeSwingDelay and needs the scene's value when the
  // pistol returns.
  savedSwingDelay_ = meleeSwingDelay;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow: a
  // magazineSize of -3 gives 0 rounds.
  ammo = std::clamp(ammo, 0, std::max(0, magazineSize));
  showAmmo();
}

void WeaponHandling::update() {
  Input& in = RunContext::current().input();
  if (RunContext::current().time.timeScale <= 0.0f) return;  // nothing while paused
  // The order settles presses in the same frame: a switch comes first, so Fire uses the new
  // weapon, and a reload that starts here stops a shot with limited ammo.
  if (in.getButtonDown(names::kSwitchWeapon)) SwitchWeapon();
  if (in.getButtonDown(names::kReload)) Reload();
  if (in.getButtonDown(names::kFire)) Fire();
}

GameObject& WeaponHandling::playerObject() const {
  if (auto* pc = gameObject().getInParents<PlayerController>()) return pc->gameObject();
  return gameObject();
}

void WeaponHandling::SwitchWeapon() {
  if (meleeActive) return;  // not in the middle of a swing
  weapon = weapon == 0 ? 1 : 0;
  // The melee weapon swings after its delay; the pistol keeps what the scene gave it.
  meleeSwingDelay = weapon == 1 ? meleeSwingTime : savedSwingDelay_;
  showAmmo();
}

void WeaponHandling::Fire() {
  if (weapon == 1) {
    Swing();
    return;
  }
  const double now = RunContext::current().time.now();
  if (limitedAmmo) {
    if (reloading) return;
    // A press on an empty magazine only asks for a reload; it neither counts as a shot nor moves
    // lastShot.
    if (ammo <= 0) {
      Reload();
      return;
    }
  }
  // With a fireRate of 4, shots are at least 0.25 seconds apart, less 1e-6 for rounding; zero or
  // below lifts the limit. A press that comes too early is dropped, not kept for later.
  if (fireRate > 0.0f && now - lastShot + 1e-6 < 1.0 / fireRate) return;
  lastShot = now;
  ++shots;
  if (limitedAmmo) {
    --ammo;
    showAmmo();
  }
  GameObject& eye = view.isSet() ? *view : gameObject();
  const glm::vec3 origin = eye.position();
  const glm::vec3 dir = eye.forward();
  if (shotSound) PlayClipAt(shotSound, origin, OneShotSound{.volume = 0.8f});
  // Enemies within earshot turn to the shot.
  if (NPCRegistry* reg = NPCRegistry::find()) reg->heard(origin);
  RaycastHit hit;
  if (Physics::Raycast(origin, dir, hit, range, layerMask)) strike(hit, origin, dir, damage);
  // The last round starts the reload at once, without waiting for another press.
  if (limitedAmmo && ammo <= 0) Reload();
}

void WeaponHandling::Reload() {
  // Reloading needs the pistol in hand, limited ammo, room in the magazine and something in
  // reserve; otherwise the request does nothing.
  if (reloading || weapon != 0 || !limitedAmmo || ammo >= magazineSize || reserveAmmo <= 0) return;
  reloading = true;
  startSequence(Reloading());
}

Sequence WeaponHandling::Reloading() {
  co_await wait(reloadTime);
  // Worked out after the wait, so rounds picked up during the reload count. With 5 of 12 loaded
  // and 36 in reserve it takes 7, leaving 12 and 29; with 4 in reserve it takes 4, leaving 9 and
  // 0.
  const int32_t take = std::min(reserveAmmo, magazineSize - ammo);
  ammo += take;
  reserveAmmo -= take;
  reloading = false;
  showAmmo();
}

void WeaponHandling::AddAmmo(int32_t rounds) {
  // Zero or negative amounts are ignored, so this call cannot lower the reserve.
  if (rounds <= 0) return;
  reserveAmmo += rounds;
  showAmmo();
}

void WeaponHandling::Swing() {
  if (meleeActive) return;
  meleeActive = true;
  // A swing counts as a shot from the press on, whether or not it strikes anything.
  ++shots;
  startSequence(Swinging());
}

Sequence WeaponHandling::Swinging() {
  co_await wait(meleeSwingTime);
  // The view is read after the wait, so the blow lands where the player looks at the strike, not
  // at the press.
  GameObject& eye = view.isSet() ? *view : gameObject();
  const glm::vec3 origin = eye.position();
  const glm::vec3 dir = eye.forward();
  RaycastHit hit;
  if (Physics::Raycast(origin, dir, hit, meleeReach, layerMask)) strike(hit, origin, dir, meleeDamage);
  // Cleared only after the strike, because characters read the flag while they handle the hit to
  // tell a backstab.
  meleeActive = false;
}

void WeaponHandling::showAmmo() {
  Text* label = ammoLabel.get();
  if (!label) return;
  const std::string shown = weapon == 1 ? std::string("-") : std::to_string(ammo) + " / " + std::to_string(reserveAmmo);
  // The label is written only when its text differs, so repeated calls with unchanged ammo leave
  // it alone.
  if (label->text() != shown) label->setText(shown);
}

void WeaponHandling::strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 direction, float amount) {
  // The climb starts at the collider's own object where there is one, so a zone on that limb is
  // met before the character above it.
  GameObject* struck = hit.colliderObject ? hit.colliderObject : hit.object;
  if (!struck) return;
  Hit h;
  h.damage = amount;
  h.attackDir = direction;
  h.attackerPos = origin;
  h.attacker = &playerObject();
  h.isPlayer = true;
  // Rises by one per strike, however many behaviours took the hit, and not at all when none did.
  if (deliverDamage(*struck, h) > 0) ++hits;
}

DREAD_REGISTER(WeaponHandling) {
  r.field(DREAD_NAMED(Self, view).help("the eye of the shot; own object when unset"))
      .field(DREAD_NAMED(Self, range).help("reach of the shot in units"))
      .field(DREAD_NAMED(Self, damage).help("hit points taken by a hit"))
      .field(DREAD_NAMED(Self, layerMask).help("the layers the ray can hit (a bit per layer)"))
      .field(DREAD_NAMED(Self, meleeSwingDelay).help("seconds, meleeSwingTime while the melee weapon is held, else as the scene sets it; above 0 a blow from behind is a backstab"))
      .field(DREAD_NAMED(Self, meleeActive).help("a melee swing is under way; a blow from behind meanwhile is a backstab"))
      .fields(DREAD_NAMED(Self, weapon).help("the weapon held: 0 the pistol, 1 the melee weapon"),
              DREAD_NAMED(Self, limitedAmmo).help("whether shots take rounds of the magazine; without it the pistol never runs dry"),
              DREAD_NAMED(Self, magazineSize).help("rounds the magazine holds"),
              DREAD_NAMED(Self, ammo).help("rounds in the magazine"),
              DREAD_NAMED(Self, reserveAmmo).help("rounds carried besides the magazine, taken by Reload"),
              DREAD_NAMED(Self, reloadTime).help("seconds a reload takes"),
              DREAD_NAMED(Self, fireRate).help("most pistol shots a second"),
              DREAD_NAMED(Self, meleeDamage).help("hit points a melee strike takes"),
              DREAD_NAMED(Self, meleeReach).help("reach of a melee strike, in units"),
              DREAD_NAMED(Self, meleeSwingTime).help("seconds from the start of a swing to its strike"),
              DREAD_NAMED(Self, ammoLabel).help("the text that shows \"magazine / reserve\" (a dash with the melee weapon); none: not shown"),
              DREAD_NAMED(Self, shotSound).help("the pistol's report, played where the eye is at each shot"))
      .state(DREAD_NAMED(Self, shots).help("number of shots fired"))
      .state(DREAD_NAMED(Self, hits).help("number of hits delivered"))
      .state(DREAD_NAMED(Self, reloading).help("a reload is under way"))
      .op(DREAD_NAMED(Self, Fire))
      .op(DREAD_NAMED(Self, Reload))
      .op(DREAD_NAMED(Self, SwitchWeapon))
      .op(DREAD_NAMED(Self, AddAmmo));
}
DREAD_DESCRIBE(WeaponHandling,
               "The player's weapons: the pistol (Fire casts a ray, damage by the hit zone struck; magazine, reserve and "
               "Reload) and the melee weapon (a swing after meleeSwingTime, meleeActive meanwhile).")

// ---- explosions ---------------------------------------------------------------

void Explosion::start() {
  if (explodeOnStart) Explode();
}

void Explosion::Explode() {
  Scene* s = gameObject().scene();
  // An object outside a scene has nothing to search and reports 0.
  reached = s ? damageWithin(*s, gameObject().position(), radius, damage, &gameObject()) : 0;
}

int Explosion::damageWithin(Scene& scene, glm::vec3 center, float radius, float damage, GameObject* attacker) {
  // Collected before any call: a death makes copies of templates, which changes the scene's lists.
  std::vector<Ref<Behaviour>> targets;
  for (auto& root : scene.roots()) collectInRange(*root, center, radius, attacker, targets);
  int reached = 0;
  for (auto& ref : targets) {
    Behaviour* b = ref.get();
    // An earlier target's handling may have removed this one.
    if (!b) continue;
    Hit h;
    h.damage = damage;
    // Points from the centre outwards; a character standing right at the centre gets the zero
    // vector.
    h.attackDir = directionOf(b->gameObject().position() - center);
    h.attackerPos = center;
    h.attacker = attacker;
    h.isExplosion = true;
    Targets one;
    // Each behaviour is sent on its own, since the direction in its hit depends on where it
    // stands.
    one.add(b);
    reached += callAll(one, h);
  }
  return reached;
}

DREAD_REGISTER(Explosion) {
  r.field(DREAD_NAMED(Self, radius).help("reach in units from its object"))
      .field(DREAD_NAMED(Self, damage).help("hit points taken from every character in range"))
      .field(DREAD_NAMED(Self, explodeOnStart).help("whether it explodes when the scene starts"))
      .state(DREAD_NAMED(Self, reached).help("state: behaviours reached by the last explosion"))
      .op(DREAD_NAMED(Self, Explode));
}
DREAD_DESCRIBE(Explosion, "Damages every character within radius of its object with the full damage, credited to this object.")

// ---- hit zones ----------------------------------------------------------------

void HitZone::ApplyDamage(const Hit& received) {
  Hit h = received;
  // Scales a copy, so other receivers of the same hit keep the full value: 25 damage with a factor
  // of 2 goes on as 50.
  h.damage = received.damage * damageFactor;
  h.hitBody = gameObject().get<Rigidbody>();
  h.bodyForce = force;
  Targets targets;
  // Starts above this limb and skips zones, so the factors of nested limbs do not multiply and the
  // hit cannot come back here.
  nearestDamageables(gameObject().parent(), true, targets);
  callAll(targets, h);
}

DREAD_REGISTER(HitZone) { r.field(DREAD_NAMED(Self, damageFactor).help("multiplier on the damage of a hit on this limb")).field(DREAD_NAMED(Self, force).help("push given to the body on a hit")); }
DREAD_DESCRIBE(HitZone, "A limb of a character: passes hits on to the character with damageFactor and force.")

}  // namespace dread
