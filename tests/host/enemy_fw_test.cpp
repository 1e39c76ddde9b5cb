// The enemy side of the first-person framework: what each damage source hands
// to a character, hit zones, explosions, the NPC registry and spawner, the body
// remover, the weapon pickup's self-destruction and the "damage" scenario step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/platform/audio.hpp"
#include "host/fps/body_remover.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/player_controller.hpp"
#include "host/fps/weapon_pickup.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/platform/render.hpp"
#include "host/runtime.hpp"
#include "playtest/scenario.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"

using namespace dread;
namespace fs = std::filesystem;

namespace {

// A character stand-in that records every hit it takes.
class RecordingTarget : public Behaviour, public Damageable {
 public:
  // Stores a copy and takes nothing off any health, so a test can go on hitting the same target
  // and read the hits back later in the order they came.
  void ApplyDamage(const Hit& hit) override { calls.push_back(hit); }
  std::vector<Hit> calls;
};

// Records when the body remover asks it to reset its dissolve, into a record
// that outlives the body.
struct ResetLog {
  // The starting values stand for "never called": no resets, and a frame number that no real frame
  // has.
  int resets = 0;
  int64_t frame = -1;
  bool destroyRequestedAtCall = false;
};
// The type is local to this test file, so host code cannot name it; the op registered below is
// what makes its reset method reachable by name.
class DissolveRecorder : public Behaviour {
 public:
  void resetDissolveMaterial() {
    ++log->resets;
    log->frame = rt().time.frame;
    log->destroyRequestedAtCall = gameObject().destroyRequested();
  }
  // Not owned, and written through without a check: it has to be set before the remover's time is
  // up, and the log has to live longer than the corpse.
  ResetLog* log = nullptr;
};

}  // namespace

DREAD_REGISTER_AS(RecordingTarget, "TestRecordingTarget") {}
DREAD_REGISTER_AS(DissolveRecorder, "TestDissolveRecorder") {
  r.op(DREAD_NAMED(DissolveRecorder, resetDissolveMaterial));
}

namespace {

// Adds shorthand to the shared test world. The constructor only creates the scene; each test fills
// it and then calls start() itself, so objects and settings are in place before the first
// components start.
struct World : test::World {
  Runtime& run = rt;
  World() { newScene("fw"); }

  // The position is local. A gun at (0, 0.5, 0) below a player at (0, 1, -5) therefore stands at
  // (0, 1.5, -5) in the world.
  GameObject& object(const std::string& name, glm::vec3 pos = glm::vec3(0.0f), GameObject* parent = nullptr) {
    GameObject& o = scene->createObject(name, parent);
    o.setLocalPosition(pos);
    return o;
  }
  // Takes a point on the unscaled clock, not a duration: runUntil(3.0) after runUntil(1.0) runs
  // two more seconds. To wait for a while, add the wait to the current unscaledTime.
  void runUntil(double unscaled) { until(unscaled); }
};

// Compares by distance with a small tolerance, since normalised directions and rotated vectors
// rarely come out bit for bit equal.
bool near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; }

// ---- what each source passes ----------------------------------------------------

// Player at (0, 1, -5) with a gun below it, an enemy at the origin with an arm
// zone, a barrel at (3, 0, 0).
struct Battle : World {
  // These initialisers run in the order of declaration, after the base has made the scene. Each
  // may use only what stands above it: the gun needs the player as its parent, the arm needs the
  // enemy, and the components need their objects.
  GameObject& player = object("Player", {0, 1, -5});
  GameObject& gun = object("Gun", {0, 0.5f, 0}, &player);
  GameObject& enemy = object("Enemy");
  GameObject& arm = object("Arm", {0.5f, 1.2f, 0}, &enemy);
  GameObject& barrel = object("Barrel", {3, 0, 0});
  GameObject& shooter = object("Shooter", {0, 0, 10});
  PlayerController& pc = player.add<PlayerController>();
  WeaponHandling& weapon = gun.add<WeaponHandling>();
  RecordingTarget& target = enemy.add<RecordingTarget>();
  AI& enemyAi = enemy.add<AI>();
  Rigidbody& armBody = arm.add<Rigidbody>();
  HitZone& zone = arm.add<HitZone>();
  Explosion& blast = barrel.add<Explosion>();
  AI& shooterAi = shooter.add<AI>();
  NPCAttack& gunfire = shooter.add<NPCAttack>();

  // The damage figures differ from source to source, so a mixed-up source shows in the number
  // alone. start() comes last so that the components start with these values set.
  Battle() {
    weapon.damage = 30.0f;
    zone.damageFactor = 2.5f;
    zone.force = 7.0f;
    blast.damage = 80.0f;
    blast.radius = 5.0f;
    gunfire.damage = 12.0f;
    start();
  }
  // Builds a hit by hand with just the struck object filled in. No ray is cast and the objects
  // here have no colliders, so strike() is tested apart from aiming.
  RaycastHit hitOn(GameObject& o) {
    RaycastHit h;
    h.colliderObject = &o;
    h.object = &o;
    return h;
  }
};

TEST(DamageSources, EachSourcePassesWhatTheCharacterExpects) {
  struct Row {
    const char* source;
    std::function<void(Battle&)> fire;
    // What should arrive at the enemy, after any zone factor: the weapon's 30 becomes 30 * 2.5 =
    // 75 through the arm, and the gunfire's 12 becomes 12 * 2.5 = 30.
    float damage;
    bool isPlayer, isExplosion;
    // Functions rather than pointers, because every row gets its own Battle, which does not exist
    // yet when the table is built. For the weapon the expected attacker is the player, not the gun
    // object that carries the component.
    std::function<GameObject*(Battle&)> attacker;
    std::function<Rigidbody*(Battle&)> hitBody;
    float bodyForce;
  };
  const glm::vec3 shotDir{0, 0, 1};
  const std::vector<Row> rows = {
      {"player weapon", [&](Battle& b) { b.weapon.strike(b.hitOn(b.enemy), b.gun.position(), shotDir); }, 30.0f, true,
       false, [](Battle& b) { return &b.player; }, [](Battle&) { return nullptr; }, 0.0f},
      {"enemy gunfire", [&](Battle& b) { b.gunfire.strike(b.hitOn(b.enemy), {0, 1.6f, 10}, -shotDir); }, 12.0f, false,
       false, [](Battle& b) { return &b.shooter; }, [](Battle&) { return nullptr; }, 0.0f},
      {"explosion", [](Battle& b) { b.blast.Explode(); }, 80.0f, false, true, [](Battle& b) { return &b.barrel; },
       [](Battle&) { return nullptr; }, 0.0f},
      {"player weapon on a hit zone", [&](Battle& b) { b.weapon.strike(b.hitOn(b.arm), b.gun.position(), shotDir); },
       75.0f, true, false, [](Battle& b) { return &b.player; }, [](Battle& b) { return &b.armBody; }, 7.0f},
      {"gunfire on a hit zone", [&](Battle& b) { b.gunfire.strike(b.hitOn(b.arm), {0, 1.6f, 10}, -shotDir); }, 30.0f,
       false, false, [](Battle& b) { return &b.shooter; }, [](Battle& b) { return &b.armBody; }, 7.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    // A new Battle for each row keeps the count at one hit per source. In the explosion row the
    // enemy is 3 units from the barrel, inside the radius of 5, and still takes the full 80:
    // distance does not reduce the damage.
    Battle b;
    row.fire(b);
    // Also shows that a hit on the arm arrives once, through the zone, and not a second time
    // directly. It must be an ASSERT, as the next line reads element 0.
    ASSERT_EQ(b.target.calls.size(), 1u);
    const Hit& got = b.target.calls[0];
    EXPECT_FLOAT_EQ(got.damage, row.damage);
    EXPECT_EQ(got.isPlayer, row.isPlayer);
    EXPECT_EQ(got.isExplosion, row.isExplosion);
    EXPECT_EQ(got.attacker, row.attacker(b));
    EXPECT_EQ(got.hitBody, row.hitBody(b));
    EXPECT_FLOAT_EQ(got.bodyForce, row.bodyForce);
  }
}

TEST(DamageSources, ShotsAimFromTheEyeAndHandOnDirectionAndOrigin) {
  Battle b;
  // The origin is the gun's world position, 1 + 0.5 high. Origin and direction should reach the
  // target just as they were passed to strike().
  b.weapon.strike(b.hitOn(b.enemy), {0, 1.5f, -5}, {0, 0, 1});
  ASSERT_EQ(b.target.calls.size(), 1u);
  EXPECT_TRUE(near(b.target.calls[0].attackDir, {0, 0, 1}));
  EXPECT_TRUE(near(b.target.calls[0].attackerPos, {0, 1.5f, -5}));
  EXPECT_EQ(b.weapon.hits, 1);

  // The explosion's direction points from the blast to the character.
  b.blast.Explode();
  // The target now holds the shot and the blast. The enemy at the origin minus the barrel at (3,
  // 0, 0) gives (-3, 0, 0), which normalises to (-1, 0, 0).
  ASSERT_EQ(b.target.calls.size(), 2u);
  EXPECT_TRUE(near(b.target.calls[1].attackDir, {-1, 0, 0}));
  EXPECT_TRUE(near(b.target.calls[1].attackerPos, {3, 0, 0}));
}

TEST(DamageSources, GunfireOnThePlayerTakesTheControllersHitPoints) {
  Battle b;
  // The struck object is the gun, a child of the player, so the hit has to find its way up to the
  // controller. 12 damage leaving 88 means the controller began with 100.
  b.gunfire.strike(b.hitOn(b.gun), {0, 1.6f, 10}, {0, 0, -1});
  EXPECT_FLOAT_EQ(b.pc.hitPoints, 88.0f);
  EXPECT_TRUE(b.target.calls.empty());
}

TEST(DamageSources, AHitOnAnObjectWithoutDamageableReachesItsNearestParentWithOne) {
  Battle b;
  // Has neither a hit zone nor a target of its own, so the search for something that takes damage
  // must climb one level to the enemy.
  GameObject& helmet = b.scene->createObject("Helmet", &b.enemy);
  RaycastHit h = b.hitOn(helmet);
  b.weapon.strike(h, {0, 0, -5}, {0, 0, 1});
  ASSERT_EQ(b.target.calls.size(), 1u);
  EXPECT_FLOAT_EQ(b.target.calls[0].damage, 30.0f);
  // A hit on something that takes no damage reaches nothing and counts no hit.
  b.weapon.strike(b.hitOn(b.barrel), {0, 0, -5}, {0, 0, 1});
  EXPECT_EQ(b.target.calls.size(), 1u);
  EXPECT_EQ(b.weapon.hits, 1);
  // Nor does a hit on an inactive character.
  b.enemy.SetActive(false);
  // Strikes the helmet again rather than the enemy, so the climb itself must pass over a parent
  // that is switched off.
  b.weapon.strike(b.hitOn(helmet), {0, 0, -5}, {0, 0, 1});
  EXPECT_EQ(b.target.calls.size(), 1u);
}

TEST(DamageSources, TheWeaponFiresAlongTheViewWithinItsRange) {
  struct Row {
    const char* name;
    glm::vec3 target;
    // A yaw of 90 degrees turns the forward direction from +z to +x, which brings the target at
    // (10, 1, 0) into line. Without the turn the same shot passes it by.
    float yaw;  // of the view, degrees
    float range;
    bool hit;
  };
  const std::vector<Row> rows = {
      {"ahead, in range", {0, 1, 10}, 0, 20, true},
      {"ahead, out of range", {0, 1, 10}, 0, 5, false},
      {"aside", {10, 1, 0}, 0, 20, false},
      {"aside, turned to it", {10, 1, 0}, 90, 20, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    World w;
    GameObject& player = w.object("Player", {0, 0, 0});
    GameObject& eye = w.object("Eye", {0, 1, 0}, &player);
    eye.setLocalRotation(glm::quat(glm::radians(glm::vec3(0, row.yaw, 0))));
    WeaponHandling& weapon = player.add<WeaponHandling>();
    // The weapon sits on the player at height 0 while the view is at height 1, so the origin
    // checked below tells which of the two the ray starts from.
    weapon.view = &eye;
    weapon.range = row.range;
    GameObject& enemy = w.object("Enemy", row.target);
    enemy.add<BoxCollider>();
    RecordingTarget& target = enemy.add<RecordingTarget>();
    w.start();
    w.run.input().press("Fire");
    w.run.frame();
    // A shot counts whether or not it strikes anything, so this holds for the rows that miss as
    // well.
    EXPECT_EQ(weapon.shots, 1);
    ASSERT_EQ(target.calls.size(), row.hit ? 1u : 0u);
    // A miss leaves the list empty, so there is no element 0 to look at.
    if (!row.hit) continue;
    EXPECT_EQ(target.calls[0].attacker, &player);
    EXPECT_TRUE(near(target.calls[0].attackerPos, {0, 1, 0}));
    EXPECT_TRUE(near(target.calls[0].attackDir, eye.forward()));
  }
}

TEST(DamageSources, EnemyGunfireAimsAtItsTargetsEyesAndFlashes) {
  World w;
  GameObject& shooter = w.object("Shooter");
  shooter.add<BoxCollider>().center = {0, 1.5f, 0};  // its own body round its eyes
  AI& ai = shooter.add<AI>();
  ai.setEnabled(false);  // the attack alone: the controller neither turns nor shoots by itself
  ai.eyeHeight = 1.5f;
  // Added to the target's position: 1 + 0.5 = 1.5, level with the shooter's own eyes. The line
  // between them is (3, 1.5, 10) - (0, 1.5, 0) = (3, 0, 10), the direction expected below.
  ai.targetEyeHeight = 0.5f;
  NPCAttack& attack = shooter.add<NPCAttack>();
  attack.damage = 10.0f;
  GameObject& flash = w.object("Flash", {0, 1.5f, 0.5f}, &shooter);
  MeshRenderer& flashRenderer = flash.add<MeshRenderer>();
  // Off from the start, so finding it on after the shot can only be the shot's doing.
  flashRenderer.setEnabled(false);
  attack.muzzleFlash = &flashRenderer;
  GameObject& player = w.object("Player", {3, 1, 10});
  CharacterController& body = player.add<CharacterController>();
  body.height = 1.8f;
  // Stands straight ahead of the shooter, where a shot along the forward direction would go. It
  // stays unhit while there is a target and takes the hit once the target is cleared.
  RecordingTarget& bystander = w.object("Bystander", {0, 1, 10}).add<RecordingTarget>();
  bystander.gameObject().add<BoxCollider>();
  ai.target = &player;
  w.start();
  w.run.frame();
  // Without a player controller on it, the struck object takes the hit as a character does.
  RecordingTarget& playerHits = player.add<RecordingTarget>();
  attack.Shoot();
  ASSERT_EQ(playerHits.calls.size(), 1u);
  EXPECT_TRUE(bystander.calls.empty());  // not in the line from the eyes to the target's eyes
  EXPECT_EQ(playerHits.calls[0].attacker, &shooter);
  EXPECT_TRUE(near(playerHits.calls[0].attackerPos, {0, 1.5f, 0}));
  EXPECT_TRUE(near(playerHits.calls[0].attackDir, glm::normalize(glm::vec3(3, 0, 10))));
  EXPECT_TRUE(flashRenderer.enabled());
  // The flash is short: it must be out again a tenth of a second after the shot.
  w.runUntil(w.run.time.unscaledTime + 0.1);
  EXPECT_FALSE(flashRenderer.enabled());

  // Without a target it shoots along its forward.
  ai.target.reset();
  attack.Shoot();
  ASSERT_EQ(bystander.calls.size(), 1u);
  EXPECT_FALSE(bystander.calls[0].isPlayer);
}

// ---- hit zones ---------------------------------------------------------------------

TEST(HitZones, PassOnWhatTheyReceiveScaledWithTheirOwnBody) {
  Battle b;
  // Belongs to no scene; it serves only as an attacker whose address can be compared afterwards.
  GameObject other("Grenade");
  // Damage becomes 10 * 2.5 = 25, while direction, origin, attacker and both flags go through
  // unchanged. The body and the force of 99 are replaced by the zone's own.
  b.zone.ApplyDamage({10.0f, {1, 0, 0}, {4, 5, 6}, &other, false, true, nullptr, 99.0f});
  ASSERT_EQ(b.target.calls.size(), 1u);
  const Hit& got = b.target.calls[0];
  EXPECT_FLOAT_EQ(got.damage, 25.0f);
  EXPECT_TRUE(near(got.attackDir, {1, 0, 0}));
  EXPECT_TRUE(near(got.attackerPos, {4, 5, 6}));
  EXPECT_EQ(got.attacker, &other);
  EXPECT_FALSE(got.isPlayer);
  EXPECT_TRUE(got.isExplosion);
  EXPECT_EQ(got.hitBody, &b.armBody);  // its own body, not the one it received
  EXPECT_FLOAT_EQ(got.bodyForce, 7.0f);
}

TEST(HitZones, AZoneBelowAZoneScalesOnceAndAZoneWithoutBodyPassesNone) {
  Battle b;
  GameObject& hand = b.scene->createObject("Hand", &b.arm);
  HitZone& handZone = hand.add<HitZone>();
  // Only the struck zone's factor may count: 30 * 0.5 = 15. Had the arm's 2.5 been applied on top,
  // the enemy would take 37.5.
  handZone.damageFactor = 0.5f;
  handZone.force = 2.0f;
  b.weapon.strike(b.hitOn(hand), {0, 0, -5}, {0, 0, 1});
  ASSERT_EQ(b.target.calls.size(), 1u);
  EXPECT_FLOAT_EQ(b.target.calls[0].damage, 15.0f);
  // The hand has no Rigidbody, and the arm's must not stand in for it. The zone's force is passed
  // on all the same.
  EXPECT_EQ(b.target.calls[0].hitBody, nullptr);
  EXPECT_FLOAT_EQ(b.target.calls[0].bodyForce, 2.0f);
}

// ---- explosions ---------------------------------------------------------------------

TEST(Explosions, ReachEveryCharacterWithinTheRadiusOnce) {
  World w;
  GameObject& blastObj = w.object("Blast", {0, 0, 0});
  Explosion& blast = blastObj.add<Explosion>();
  blast.radius = 5.0f;
  struct Spot {
    const char* name;
    glm::vec3 pos;
    bool active;
    // The radius is inclusive: (3, 4, 0) lies exactly 5 away and is reached, while 5.01 is not.
    bool reached;
  };
  const std::vector<Spot> spots = {
      {"AtTheCentre", {0, 0, 0}, true, true},   {"Inside", {0, 4.99f, 0}, true, true},
      {"OnTheEdge", {3, 4, 0}, true, true},     {"JustOutside", {0, 0, -5.01f}, true, false},
      {"Inactive", {1, 0, 0}, false, false},
  };
  // Kept in the same order as the spots, so one index serves both lists in the check below.
  std::vector<RecordingTarget*> targets;
  for (auto& s : spots) {
    GameObject& o = w.object(s.name, s.pos);
    targets.push_back(&o.add<RecordingTarget>());
    if (!s.active) o.SetActive(false);
  }
  // A character within the radius whose limbs are hit zones is reached once, directly.
  GameObject& ragdoll = w.object("Ragdoll", {2, 0, 0});
  RecordingTarget& ragdollTarget = ragdoll.add<RecordingTarget>();
  for (const char* limb : {"Leg", "Head"}) {
    GameObject& l = w.object(limb, {0, 0.5f, 0}, &ragdoll);
    l.add<Rigidbody>();
    // A factor of 3 gives the wrong route away: damage passed through a limb would arrive as 300
    // instead of 100, and with a body attached.
    l.add<HitZone>().damageFactor = 3.0f;
  }
  // The explosive's own damage handling is spared.
  RecordingTarget& self = blastObj.add<RecordingTarget>();
  w.start();
  blast.Explode();
  for (size_t i = 0; i < spots.size(); ++i) {
    SCOPED_TRACE(spots[i].name);
    EXPECT_EQ(targets[i]->calls.size(), spots[i].reached ? 1u : 0u);
  }
  ASSERT_EQ(ragdollTarget.calls.size(), 1u);
  EXPECT_FLOAT_EQ(ragdollTarget.calls[0].damage, 100.0f);
  EXPECT_EQ(ragdollTarget.calls[0].hitBody, nullptr);
  EXPECT_TRUE(self.calls.empty());
  // The centre, the inside, the edge and the ragdoll. Neither the limbs nor the explosive itself
  // add to the count.
  EXPECT_EQ(blast.reached, 4);
  // An explosion with no attacker passes none.
  Explosion::damageWithin(*w.run.scene(), {0, 0, 0}, 1.0f, 5.0f, nullptr);
  ASSERT_EQ(self.calls.size(), 1u);
  EXPECT_EQ(self.calls[0].attacker, nullptr);
  // The target sits on the centre, where the difference has length zero. The direction has to stay
  // zero, as normalising such a vector would give NaN.
  EXPECT_TRUE(near(self.calls[0].attackDir, {0, 0, 0}));  // no direction from the centre itself
}

// ---- registry and spawner --------------------------------------------------------------

TEST(NPCRegistryTest, ControllersRegisterWhenEnabledAndLeaveByUnregister) {
  World w;
  NPCRegistry& reg = w.object("Registry").add<NPCRegistry>();
  GameObject& a = w.object("A");
  GameObject& b = w.object("B");
  AI& aiA = a.add<AI>();
  AI& aiB = b.add<AI>();
  GameObject& late = w.object("Late");
  // Switched off before its controller is added, so that controller is not enabled at start and
  // joins only when the object is switched on.
  late.SetActive(false);
  AI& aiLate = late.add<AI>();
  w.start();
  EXPECT_EQ(NPCRegistry::instance(), &reg);
  EXPECT_EQ(reg.count, 2);
  EXPECT_TRUE(reg.isRegistered(&aiA));
  EXPECT_FALSE(reg.isRegistered(&aiLate));
  late.SetActive(true);
  EXPECT_TRUE(reg.isRegistered(&aiLate));

  reg.Unregister(&aiA);
  EXPECT_FALSE(reg.isRegistered(&aiA));
  EXPECT_TRUE(reg.isRegistered(&aiB));
  reg.Unregister(&aiA);  // twice is harmless
  // B and Late remain. If the second call for A lowered the count again, this would be 1.
  EXPECT_EQ(reg.count, 2);
  // Destroying a character takes it off the registry too, without a call to Unregister; the frame
  // that follows lets the destruction happen.
  w.run.destroy(b);
  w.run.frame();
  EXPECT_EQ(reg.count, 1);
  EXPECT_TRUE(reg.isRegistered(&aiLate));
}

TEST(NPCRegistryTest, ASceneWithoutOneGetsOne) {
  World w;
  AI& ai = w.object("Enemy").add<AI>();
  w.start();
  NPCRegistry* reg = NPCRegistry::instance();
  ASSERT_NE(reg, nullptr);
  EXPECT_TRUE(reg->isRegistered(&ai));
  EXPECT_EQ(w.run.scene()->find("NPCRegistry"), &reg->gameObject());
}

TEST(NPCRegistryTest, LeavingAtUnloadNeverMakesARegistry) {
  World w;
  AI& ai = w.object("Enemy").add<AI>();
  w.start();
  NPCRegistry* reg = NPCRegistry::instance();
  ASSERT_TRUE(reg && reg->isRegistered(&ai));
  // The registry goes first, so that the enemy has none to leave when the scene change takes it
  // down.
  w.run.destroy(reg->gameObject());
  w.run.frame();
  // The characters leave while the scene goes; a registry made now would grow the
  // list of roots being torn down.
  w.run.startScene(std::make_unique<Scene>("empty", 1));
  EXPECT_TRUE(w.run.scene()->roots().empty());
  EXPECT_EQ(NPCRegistry::find(), nullptr);
}

TEST(NPCRegistryTest, SpawnedCharactersKnowTheirSpawner) {
  World w;
  NPCRegistry& reg = w.object("Registry").add<NPCRegistry>();
  GameObject& tmpl = w.scene->createTemplate("Zombie");
  tmpl.add<AI>();
  GameObject& spot = w.object("Spawner", {4, 0, 2});
  NPCSpawner& spawner = spot.add<NPCSpawner>();
  // The template has a controller of its own, yet the registry counts just the two copies below: a
  // template does not register.
  spawner.npcPrefab.root = &tmpl;
  w.start();
  spawner.Spawn();
  spawner.Spawn();
  ASSERT_EQ(spawner.count, 2);
  AI* first = spawner.spawnedNpcs[0].get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->spawned);
  EXPECT_EQ(first->spawner.get(), &spawner);
  EXPECT_TRUE(near(first->gameObject().position(), {4, 0, 2}));
  EXPECT_TRUE(reg.isRegistered(first));
  EXPECT_EQ(reg.count, 2);
  spawner.Unregister(first);
  EXPECT_EQ(spawner.count, 1);
  // The first entry is removed and the second character moves into its place.
  EXPECT_NE(spawner.spawnedNpcs[0].get(), first);
  EXPECT_TRUE(reg.isRegistered(first));  // the registry is left separately
}

// ---- the controller ----------------------------------------------------------------------

TEST(EnemyAI, FindsThePlayerAndItsParts) {
  World w;
  AI& ai = w.object("Enemy").add<AI>();  // before the player in the scene
  GameObject& player = w.object("Player", {0, 0, 5});
  player.setTag("Player");
  PlayerController& pc = player.add<PlayerController>();
  CharacterController& body = player.add<CharacterController>();
  // On a child of the player, as the Torso collider is on a child of the enemy: both searches have
  // to look below the object itself.
  WeaponHandling& weapon = w.object("Gun", {}, &player).add<WeaponHandling>();
  AudioSource& voice = ai.gameObject().add<AudioSource>();
  NavMeshAgent& agent = ai.gameObject().add<NavMeshAgent>();
  BoxCollider& box = w.object("Torso", {}, &ai.gameObject()).add<BoxCollider>();
  w.start();  // enabled before the player is switched on: found all the same
  EXPECT_EQ(ai.playerObj.get(), &player);
  EXPECT_EQ(ai.playerController.get(), &pc);
  EXPECT_EQ(ai.playerBody.get(), &body);
  EXPECT_EQ(ai.weaponHandling.get(), &weapon);
  EXPECT_EQ(ai.voice.get(), &voice);
  EXPECT_EQ(ai.agent.get(), &agent);
  ASSERT_EQ(ai.colliders.size(), 1u);
  EXPECT_EQ(ai.colliders[0].get(), &box);
}

TEST(EnemyAI, KnowsWhenThePlayerIsBehind) {
  struct Row {
    glm::vec3 player;
    bool behind;
  };
  // The enemy faces +z from the origin, so only the sign of the player's z decides. A player at
  // (2, 5, -0.1) is behind and one at (3, -1, 0.1) is not, however far aside or above they are.
  for (const Row& row : std::vector<Row>{{{0, 0, 3}, false}, {{0, 0, -3}, true}, {{2, 5, -0.1f}, true},
                                          {{3, -1, 0.1f}, false}}) {
    SCOPED_TRACE(row.player.z);
    World w;
    AI& ai = w.object("Enemy").add<AI>();  // faces +z
    GameObject& player = w.object("Player", row.player);
    player.setTag("Player");
    w.start();
    w.run.frame();
    EXPECT_EQ(ai.playerIsBehind, row.behind);
  }
}

TEST(EnemyAI, ChasesItsTargetOnTheMeshUntilItIsLetGo) {
  World w;
  // One unit thick and centred at -0.5, so its top lies at height 0, where the enemy and its
  // victim stand.
  w.object("Ground", {0, -0.5f, 0}).add<BoxCollider>().size = {40, 1, 40};
  GameObject& enemy = w.object("Enemy");
  AI& ai = enemy.add<AI>();
  ai.attacksPlayer = false;
  NavMeshAgent& agent = enemy.add<NavMeshAgent>();
  agent.speed = 6.0f;
  GameObject& victim = w.object("Victim", {0, 0, 10});
  ai.target = &victim;
  ai.targetEyeHeight = 1.5f;
  w.start();
  w.runUntil(1.0);
  EXPECT_EQ(ai.state, "chase");
  EXPECT_TRUE(ai.seesTarget);
  EXPECT_LT(glm::length(agent.destination - glm::vec3(0, 0, 10)), 0.3f);
  const float walked = enemy.position().z;
  // At 6 units a second the agent can cover at most about 6 in the first second; the lower bound
  // leaves room for getting under way.
  EXPECT_GT(walked, 3.5f);
  EXPECT_LT(walked, 6.1f);

  // Let go by the registry (as a death does): it stops where it stands.
  NPCRegistry::instance()->Unregister(&ai);
  const glm::vec3 stood = enemy.position();
  const glm::vec3 wentTo = agent.destination;
  // Moves the victim well away, so a controller still chasing would pick a new destination and
  // show itself.
  victim.setPosition({10, 0, 10});
  w.runUntil(3.0);
  EXPECT_EQ(ai.state, "dead");
  EXPECT_TRUE(agent.isStopped);
  EXPECT_TRUE(near(agent.destination, wentTo));  // no new destination
  EXPECT_LT(glm::length(enemy.position() - stood), 0.2f);  // a stop halts at once
}

// ---- body remover -------------------------------------------------------------------------

TEST(BodyRemover, ResetsTheDissolveJustBeforeTheBodyGoesAfterItsStayTime) {
  World w;
  GameObject& corpse = w.object("Corpse");
  ResetLog rec;
  corpse.add<DissolveRecorder>().log = &rec;
  RemoveBody& remover = corpse.add<RemoveBody>();
  remover.setEnabled(false);
  w.start();
  w.runUntil(0.5);
  // Half speed sets game time apart from unscaled time. Enabled at 0.5, the body stays 2 / 0.5 = 4
  // unscaled seconds and goes at about 4.5.
  Time::setTimeScale(0.5f);
  // As a death does it: enable first, then set the stay time.
  remover.setEnabled(true);
  remover.bodyStayTime = 2.0f;
  const double enabledAt = w.run.time.time;
  Ref<GameObject> body = &corpse;
  // The Ref turns false once the object is gone. The limit of 10 seconds ends the loop if the body
  // is never removed.
  while (body && w.run.time.unscaledTime < 10.0) {
    w.run.frame();
    // Checks only frames before the stay time is up; the small margin keeps rounding in the summed
    // frame times from counting the due frame as early.
    if (w.run.time.time + 1e-6 < enabledAt + 2.0) {
      ASSERT_TRUE(body) << "gone at game time " << w.run.time.time;
      EXPECT_EQ(rec.resets, 0);
    }
  }
  ASSERT_FALSE(body);
  EXPECT_EQ(rec.resets, 1);
  EXPECT_FALSE(rec.destroyRequestedAtCall);
  EXPECT_EQ(rec.frame, w.run.time.frame);  // the same frame in which the body went
  // 2 s of game time at half speed: about 4 s of unscaled time after the enable.
  EXPECT_NEAR(w.run.time.unscaledTime, 4.5, 0.05);
}

TEST(BodyRemover, DisablingStopsTheCountAndEnablingStartsItAfresh) {
  World w;
  GameObject& corpse = w.object("Corpse");
  RemoveBody& remover = corpse.add<RemoveBody>();
  remover.bodyStayTime = 1.0f;
  Ref<GameObject> body = &corpse;
  w.start();
  w.runUntil(0.8);
  // 0.8 of the 1 second has passed. Enabled again at 2.0, a count that carried on would end at 2.2
  // and a fresh one at 3.0, hence the checks at 2.9 and 3.1.
  remover.setEnabled(false);
  w.runUntil(2.0);
  EXPECT_TRUE(body);
  remover.setEnabled(true);
  w.runUntil(2.9);
  EXPECT_TRUE(body);
  w.runUntil(3.1);
  EXPECT_FALSE(body);
}

// ---- weapon pickup ----------------------------------------------------------------------------

TEST(WeaponPickupTest, DestroysItselfAfterTheGivenGameSeconds) {
  World w;
  GameObject& gun = w.object("Gun");
  WeaponPickup& pickup = gun.add<WeaponPickup>();
  Ref<GameObject> ref = &gun;
  w.start();
  w.runUntil(1.0);
  Time::setTimeScale(0.5f);
  // Started at 1.0, it is due at 1.0 + 1.5 / 0.5 = 4.0, between the two checks.
  pickup.StartDestroyAfter(1.5f);  // 3 s of unscaled time at half speed
  w.runUntil(3.9);
  EXPECT_TRUE(ref);
  w.runUntil(4.05);
  EXPECT_FALSE(ref);
}

// ---- the scenario step ----------------------------------------------------------------------------

struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& text) {
    path = fs::path(testing::TempDir()) /
           ("dread-damage-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".yaml");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the file is read.
    std::ofstream(path) << text;
  }
  ~TempFile() { fs::remove(path); }
};

TEST(DamageStep, ChecksItsKeysAtLoad) {
  struct Row {
    const char* step;
    const char* message;  // empty: valid
  };
  const std::vector<Row> rows = {
      {"{at: 1, damage: Enemy, amount: 40}", ""},
      {"{at: 1, damage: Enemy, amount: 40, fromPlayer: true, explosion: false, from: [1, 2, 3], attacker: A}", ""},
      {"{at: 1, damage: Enemy}", "needs 'amount'"},
      {"{at: 1, damage: Enemy, amount: lots}", "amount expects a number"},
      {"{at: 1, damage: Enemy, amount: 4, fromPlayer: maybe}", "fromPlayer expects true or false"},
      {"{at: 1, damage: Enemy, amount: 4, explosion: [1]}", "explosion expects true or false"},
      {"{at: 1, damage: Enemy, amount: 4, from: [1, 2]}", "from expects [x, y, z]"},
      {"{at: 1, damage: [Enemy], amount: 4}", "damage expects an object path"},
      {"{at: 1, damage: Enemy, amount: 4, force: 3}", "'force' does not belong to a damage step"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    TempFile f(std::string("start: fw\nsteps:\n  - ") + row.step + "\n");
    Diagnostics d;
    // There is no world here, so only the form of the step is checked: "Enemy" passes although no
    // such object exists.
    checkScenario(f.path, d);
    if (std::string(row.message).empty()) {
      EXPECT_TRUE(d.empty()) << (d.empty() ? "" : d[0].message);
    } else {
      ASSERT_EQ(d.size(), 1u);
      EXPECT_NE(d[0].message.find(row.message), std::string::npos) << d[0].message;
      // The step is the third line of the text put together above, after "start" and "steps".
      EXPECT_EQ(d[0].line, 3);
    }
  }
}

}  // namespace
