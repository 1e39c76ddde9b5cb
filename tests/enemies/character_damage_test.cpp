// An enemy's hit points, provocation and its two deaths: the corpse swap and
// the ragdoll, with the dropped weapon, the pushes and the dissolve.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/character_damage.hpp"
#include "host/core/gameobject.hpp"
#include "host/fps/arrow_object.hpp"
#include "host/fps/body_remover.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/player_controller.hpp"
#include "host/fps/weapon_pickup.hpp"
#include "host/platform/animation.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"
#include "host/services.hpp"

using namespace dread;
using dread::game::CharacterDamage;

namespace {
// Target for the event tests: each delivered event raises the count by one, so a test can tell a
// single call from a repeated one.
class EventCounter : public Behaviour {
 public:
  void Count() { ++count; }
  int count = 0;
};
}  // namespace
// Registering Count as an operation is what lets listen() look it up by name on the component's
// type.
DREAD_REGISTER_AS(EventCounter, "TestEventCounter") { r.op(DREAD_NAMED(EventCounter, Count)); }

namespace {

// Wires `c` to `e` in code, as a listener without an argument. The lookup names both the operation
// and ArgKind::None, so it has to match the registration above.
void listen(Event& e, EventCounter& c) {
  Listener l;
  l.target = &c;
  l.op = c.type().op("Count", ArgKind::None);
  e.listeners.push_back(l);
}

// The tolerance is an absolute distance, not a share of the length, so the velocity checks pass a
// wider one than the default where a physics step is involved.
bool near(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) { return glm::length(a - b) < tol; }

// The player at (0, 0, 5) looking at an enemy at the origin that faces it (+z).
struct Level : test::World {
  // The members below are initialised in the order they are declared, after the base world. The
  // gun needs the player to exist as its parent, and the components need their objects, so keep
  // that order.
  Runtime& run = rt;

  GameObject& player = object("Player", {0, 0, 5});
  PlayerController& pc = player.add<PlayerController>();
  CharacterController& capsule = player.add<CharacterController>();
  GameObject& gun = object("Gun", {0, 1.5f, 0}, &player);
  WeaponHandling& weapon = gun.add<WeaponHandling>();
  NPCRegistry& registry = object("NPCs").add<NPCRegistry>();
  GameObject& enemy = object("Enemy");
  AI& ai = enemy.add<AI>();
  NavMeshAgent& agent = enemy.add<NavMeshAgent>();
  // Null until damage() is called. hit() goes through this pointer, so a test has to call damage()
  // first, or use a derived level whose constructor does.
  CharacterDamage* cd = nullptr;

  Level() {
    player.setTag("Player");
    // The height feeds the target eye height that a provoked enemy takes from the player: 0.25 *
    // 1.8 = 0.45.
    capsule.height = 1.8f;
    // Half a turn about y points the player's forward from +z to -z, from (0, 0, 5) towards the
    // enemy at the origin.
    player.setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  }
  // The position is local, so for an object with a parent it is an offset from that parent.
  // Without a parent the two are the same.
  GameObject& object(const std::string& name, glm::vec3 pos = glm::vec3(0.0f), GameObject* parent = nullptr) {
    GameObject& o = scene->createObject(name, parent);
    o.setLocalPosition(pos);
    return o;
  }
  // A limb hangs under the enemy unless another parent is given. Gravity is off so that any
  // velocity a test reads comes from a push and not from falling.
  Rigidbody& limb(const std::string& name, glm::vec3 pos, GameObject* parent = nullptr) {
    GameObject& o = object(name, pos, parent ? parent : &enemy);
    o.add<BoxCollider>().size = glm::vec3(0.3f);
    Rigidbody& b = o.add<Rigidbody>();
    b.useGravity = false;
    return b;
  }
  // Damage is added last, so the enemy's parts are in place when it is enabled.
  CharacterDamage& damage() {
    cd = &enemy.add<CharacterDamage>();
    return *cd;
  }
  // until() takes a point in time, so the duration is added to the current one. The unscaled clock
  // keeps the wait the same length while a kill has slowed the time scale.
  void runFor(double seconds) { until(run.time.unscaledTime + seconds); }
  // Without an explicit attacker, a hit from the player names the player and any other hit names
  // nobody. The direction runs from `from` to the enemy's root, so the default shot also points
  // slightly down: (0, -1.5, -5) before it is normalised.
  void hit(float amount, bool fromPlayer = true, GameObject* attacker = nullptr, bool explosion = false,
           glm::vec3 from = {0, 1.5f, 5}, Rigidbody* hitBody = nullptr) {
    cd->ApplyDamage({amount, directionOf(enemy.position() - from), from,
                     attacker ? attacker : (fromPlayer ? &player : nullptr), fromPlayer, explosion, hitBody, 0.0f});
  }
};

// Starts from 100 hit points: 100 - 40 = 60, then 60 - 40 = 20. Both hits are alike, so only the
// hit points left before each one can explain why the second provokes and the first does not.
TEST(CharacterDamage, ProvokedByTheRatioBeforeTheHit) {
  Level l;
  l.damage();
  l.start();
  l.hit(40);
  EXPECT_FLOAT_EQ(l.cd->hitPoints, 60.0f);
  EXPECT_FALSE(l.ai.provoked);  // the ratio before the hit was 1.0
  l.hit(40);
  EXPECT_FLOAT_EQ(l.cd->hitPoints, 20.0f);
  EXPECT_TRUE(l.ai.provoked);  // 0.6 before this one
  EXPECT_TRUE(l.ai.playerAttacked);
  EXPECT_EQ(l.ai.target.get(), &l.player);
  EXPECT_FLOAT_EQ(l.ai.targetEyeHeight, 0.25f * 1.8f);
  EXPECT_FALSE(l.ai.TargetAIComponent);
  EXPECT_FLOAT_EQ(l.ai.lastAttackTime, static_cast<float>(l.run.time.time));
}

// Each row changes who hits and how the enemy is set up, and gets a fresh level so that no
// provocation carries over from the row before.
TEST(CharacterDamage, WhoProvokesAndWhoDoesNot) {
  struct Row {
    const char* what;
    bool fromPlayer, explosion, withAttacker, ignoreFriendlyFire, huntPlayer;
    int rivalFaction;
    bool provoked;
  };
  const Row rows[] = {
      {"the player", true, false, true, false, false, 0, true},
      {"the player, friendly fire ignored", true, false, true, true, false, 0, false},
      {"the player, while hunting the player", true, false, true, false, true, 0, false},
      {"an explosion of the player's", true, true, true, false, false, 0, false},
      {"a hit with no attacker", false, false, false, false, false, 0, false},
      {"a character of another faction", false, false, true, false, false, 7, true},
      {"a character of the same faction", false, false, true, false, false, 1, false},
      {"an object without a controller", false, false, true, false, false, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Level l;
    GameObject& rival = l.object("Rival", {0, 0, -5});
    AI* rivalAi = nullptr;
    // A faction of -1 leaves the rival without a controller. The rows where the player attacks
    // skip this too, so `rivalAi` stays null there and the target checks at the end do not run for
    // them.
    if (row.rivalFaction >= 0 && !row.fromPlayer) {
      rivalAi = &rival.add<AI>();
      rivalAi->factionNum = row.rivalFaction;
      rivalAi->eyeHeight = 1.3f;
    }
    // The rivals' factions are read against this one: 7 is another faction, 1 is the same.
    l.ai.factionNum = 1;
    l.ai.ignoreFriendlyFire = row.ignoreFriendlyFire;
    l.ai.huntPlayer = row.huntPlayer;
    l.damage();
    l.start();
    // 50 of 100 is a ratio of 0.5, lower than the 0.6 that provoked in the test above. The
    // first-hit rule therefore cannot be what keeps a row calm. Every row then loses 10 and ends
    // at 40, provoked or not.
    l.cd->hitPoints = 50.0f;  // below the ratio from the start
    GameObject* attacker = row.withAttacker ? (row.fromPlayer ? &l.player : &rival) : nullptr;
    l.cd->ApplyDamage({10, {0, 0, 1}, {0, 1, -5}, attacker, row.fromPlayer, row.explosion, nullptr, 0});
    EXPECT_EQ(l.ai.provoked, row.provoked);
    EXPECT_FLOAT_EQ(l.cd->hitPoints, 40.0f);
    // Reached only by the row with the other faction. The eye height has to come from the rival's
    // own controller, 1.3, and not from a capsule as it does for the player.
    if (row.provoked && rivalAi) {
      EXPECT_EQ(l.ai.target.get(), &rival);
      EXPECT_EQ(l.ai.TargetAIComponent.get(), rivalAi);
      EXPECT_FLOAT_EQ(l.ai.targetEyeHeight, 1.3f);
      EXPECT_FALSE(l.ai.playerAttacked);
    }
  }
}

// The collider struck belongs to a child, yet the damage has to arrive at the component on the
// enemy's root. Two strikes of 40 take 100 to 60 and then 20, and the second, coming at a ratio of
// 0.6, is the one that provokes.
TEST(CharacterDamage, AnArrowHitIsThePlayersAndTheArrowSticks) {
  Level l;
  GameObject& chest = l.object("Chest", {0, 1.4f, 0}, &l.enemy);
  chest.add<BoxCollider>();
  l.damage();
  GameObject& arrow = l.object("Arrow", {0, 1.5f, 4});
  ArrowObject& a = arrow.add<ArrowObject>();
  arrow.add<Rigidbody>();
  arrow.add<BoxCollider>();
  l.start();
  a.Strike(chest, {0, 1.5f, 5}, {0, 0, -1}, 40, &l.player);
  a.Strike(chest, {0, 1.5f, 5}, {0, 0, -1}, 40, &l.player);
  EXPECT_FLOAT_EQ(l.cd->hitPoints, 20.0f);
  EXPECT_TRUE(l.ai.provoked);  // the player's hit: turned on the player
  EXPECT_EQ(l.ai.target.get(), &l.player);
  EXPECT_TRUE(near(l.cd->attackDir2, {0, 0, -1}));
  // Being a child of the struck part makes the arrow move with it. A kinematic body and a trigger
  // collider keep physics from pulling it loose or letting it block others.
  EXPECT_EQ(arrow.parent(), &chest);
  EXPECT_TRUE(arrow.get<Rigidbody>()->isKinematic);
  EXPECT_TRUE(arrow.get<BoxCollider>()->isTrigger);
  EXPECT_FALSE(a.falling);
}

// The stab of 5 counts as 5 * 32 = 160, so 100 - 160 = -60: hit points are not clamped at zero.
TEST(CharacterDamage, BackstabTakes32TimesTheDamageAndSlowsTime) {
  Level l;
  l.player.setPosition({0, 0, -5});  // behind the enemy, which faces +z
  // A swing delay above zero is what makes the held weapon count as melee here. The second level
  // leaves it at its default and loses just the plain 5, ending at 95.
  l.weapon.meleeSwingDelay = 0.5f;
  l.damage();
  int deaths = 0;
  l.start();
  l.frames(1);  // the controller sees where the player stands
  // Asserted before the stab, because without this flag the hit would be a plain one and the
  // failure would point at the damage instead of at the position.
  ASSERT_TRUE(l.ai.playerIsBehind);
  (void)deaths;
  l.hit(5, true, nullptr, false, {0, 1.5f, -5});
  EXPECT_FLOAT_EQ(l.cd->hitPoints, -60.0f);
  EXPECT_TRUE(l.pc.slowMotionActive);
  EXPECT_FLOAT_EQ(l.run.time.timeScale, l.pc.slowMotionScale);

  // Without a melee weapon, the same stab is a plain hit.
  Level m;
  m.player.setPosition({0, 0, -5});
  m.damage();
  m.start();
  m.frames(1);
  m.hit(5, true, nullptr, false, {0, 1.5f, -5});
  EXPECT_FLOAT_EQ(m.cd->hitPoints, 95.0f);
  EXPECT_FALSE(m.pc.slowMotionActive);
}

// 100 - 30 - 70 is exactly 0, so reaching zero has to count as death, without going below it.
// Leaving the registry is the sign that the death ran.
TEST(CharacterDamage, AnExactKillLeavesZeroAndLaterHitsAreIgnored) {
  Level l;
  l.damage();
  l.start();
  l.hit(30);
  l.hit(70);
  EXPECT_EQ(l.cd->hitPoints, 0.0f);
  EXPECT_FALSE(l.registry.isRegistered(&l.ai));
  const float lastAttack = l.ai.lastAttackTime;
  // Lets the clock move on, so that a late hit which still wrote the attack time would store a
  // different value and be caught.
  l.frames(3);
  l.hit(10);
  EXPECT_EQ(l.cd->hitPoints, 0.0f);
  EXPECT_EQ(l.ai.lastAttackTime, lastAttack);
}

// A chance of 1 takes the luck out of the roll, which leaves the killer as the only difference
// between the two runs. 200 kills from full health in one hit.
TEST(CharacterDamage, DeathSlowMotionByChanceOnlyForThePlayersKill) {
  for (bool byPlayer : {true, false}) {
    SCOPED_TRACE(byPlayer ? "the player's kill" : "another kill");
    Level l;
    l.damage().sloMoDeathChance = 1.0f;
    l.start();
    l.hit(200, byPlayer);
    EXPECT_EQ(l.pc.slowMotionActive, byPlayer);
  }
}

// With one body and no corpse template the enemy itself remains as the body. Its agent is stopped
// but stays enabled, unlike in a ragdoll death, which disables it.
TEST(CharacterDamage, SingleBodyWithoutCorpseStaysStoppedAndDissolves) {
  Level l;
  GameObject& mesh = l.object("Mesh", {}, &l.enemy);
  SkinnedMeshRenderer& skin = mesh.add<SkinnedMeshRenderer>();
  l.limb("Body", {0, 1, 0});
  RemoveBody& remover = l.enemy.add<RemoveBody>();
  CharacterDamage& cd = l.damage();
  cd.meshes.emplace_back(&skin);
  cd.removeBody = true;
  cd.bodyStayTime = 8.0f;
  cd.dissolveDelay = 1.0f;
  l.start();
  EXPECT_FALSE(remover.enabled());  // switched on at death
  // Gives the agent somewhere to go, so that isStopped afterwards shows the death halting a walk
  // and not an agent that was idle anyway.
  l.agent.SetDestination({0, 0, 5});
  l.hit(150);
  EXPECT_TRUE(l.agent.isStopped);
  EXPECT_TRUE(l.agent.enabled());
  EXPECT_EQ(l.ai.runningSequences(), 0);
  EXPECT_FALSE(l.registry.isRegistered(&l.ai));
  // Its own remover takes over, or the body would stay for good.
  EXPECT_TRUE(remover.enabled());
  EXPECT_FLOAT_EQ(remover.bodyStayTime, 8.0f);

  l.frames(1);
  ASSERT_NE(cd.dissolveMaterial, nullptr);
  EXPECT_EQ(skin.sharedMaterial(), nullptr);  // not applied during the delay
  // Just past the 1 s delay, the material has been applied but the amount has barely begun to
  // rise. The 5 s that follow bring it to about 1, while the object is still there because its
  // stay time is 8 s.
  l.runFor(1.05);
  EXPECT_EQ(skin.sharedMaterial(), cd.dissolveMaterial);
  EXPECT_FLOAT_EQ(cd.dissolveMaterial->GetFloat("_DissolveWidth"), 0.03f);
  EXPECT_LT(cd.dissolveMaterial->GetFloat("_DissolveAmount"), 0.02f);
  l.runFor(5.0);
  EXPECT_NEAR(cd.dissolveMaterial->GetFloat("_DissolveAmount"), 1.0f, 0.02f);
  EXPECT_FALSE(l.enemy.destroyRequested());
  EXPECT_NEAR(l.enemy.position().y, 0.0f, 1e-6f);
  // The waits add up to 1.05 + 5.0 + 2.5 = 8.55 s plus a frame, past the stay time of 8 s.
  l.runFor(2.5);  // the remover clears the body after its stay time, resetting the dissolve first
  EXPECT_TRUE(l.run.scene()->find("Enemy") == nullptr);
}

// A living enemy's remover is held off until death. Enabling the damage component a second time
// must not repeat that for a dead one, or the body would never be cleared.
TEST(CharacterDamage, EnabledAgainWhileDeadKeepsItsRemover) {
  Level l;
  RemoveBody& remover = l.enemy.add<RemoveBody>();
  CharacterDamage& cd = l.damage();
  cd.removeBody = true;
  l.start();
  l.hit(150);
  ASSERT_TRUE(remover.enabled());
  cd.setEnabled(false);
  cd.setEnabled(true);
  EXPECT_TRUE(remover.enabled());
}

// A corpse template: a root with a "Chest" body and an arm below it.
struct CorpseLevel : Level {
  GameObject& corpse = scene->createTemplate("Corpse");
  GameObject& chest = scene->createObject("Chest", &corpse);
  GameObject& arm = scene->createObject("Arm", &chest);
  GameObject& legs = scene->createObject("Legs", &corpse);
  // The enemy's own parts share the names Chest and Arm with the template, and that is how the
  // pose finds its way across. There is no Legs here on purpose, to cover a corpse part without a
  // match.
  GameObject& ownChest = object("Chest", {0, 1.2f, 0}, &enemy);
  GameObject& ownArm = object("Arm", {0.4f, 0, 0}, &ownChest);
  GameObject& arrow = object("Arrow", {0, 0.2f, 0.1f}, &ownChest);

  CorpseLevel() {
    for (GameObject* o : {&chest, &legs}) {
      o->add<BoxCollider>().size = glm::vec3(0.3f);
      o->add<Rigidbody>().useGravity = false;
    }
    corpse.add<RemoveBody>();
    ownChest.add<BoxCollider>();
    // Both parts are turned away from their rest pose, about different axes, so a corpse left in
    // the template's pose would fail the rotation check.
    ownChest.setLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
    ownArm.setLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    arrow.add<ArrowObject>();
    Rigidbody& ab = arrow.add<Rigidbody>();
    ab.isKinematic = true;
    arrow.add<BoxCollider>().isTrigger = true;
    CharacterDamage& d = damage();
    d.deadReplacement.root = &corpse;
    d.removeBody = true;
    d.bodyStayTime = 4.0f;
    enemy.add<Rigidbody>().isKinematic = true;  // the one body of a plain-death character
    // Moved off the origin, so that a corpse made at the template's own position would be noticed.
    enemy.setPosition({1, 0, 0});
  }
  // Null until a plain death has made the corpse.
  GameObject* made() { return cd->dead.get(); }
};

TEST(CharacterDamage, PlainDeathSwapsForACorpseInThePose) {
  CorpseLevel l;
  l.start();
  ASSERT_EQ(l.cd->bodies.size(), 1u);  // the stuck arrow is no limb
  // Taken before the hit, as the pose the corpse has to show. It is a world rotation, so it covers
  // the chest's turn and the arm's together.
  const glm::quat armPose = l.ownArm.rotation();
  l.hit(150);
  GameObject* corpse = l.made();
  ASSERT_NE(corpse, nullptr);
  EXPECT_TRUE(near(corpse->position(), {1, 0, 0}));
  GameObject* chest = corpse->child("Chest");
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(near(chest->position(), l.ownChest.position()));
  EXPECT_LT(glm::angle(glm::inverse(chest->child("Arm")->rotation()) * armPose), 1e-4f);
  EXPECT_TRUE(near(corpse->child("Legs")->localPosition(), {0, 0, 0}));  // no namesake: its own pose
  EXPECT_TRUE(l.enemy.destroyRequested());
  RemoveBody* remover = corpse->get<RemoveBody>();
  ASSERT_NE(remover, nullptr);
  // The component's reference has to move from the enemy, which is about to go, to the remover on
  // the corpse, which then gets the enemy's stay time.
  EXPECT_EQ(l.cd->RemoveBodyComponent.get(), remover);
  EXPECT_TRUE(remover->enabled());
  EXPECT_FLOAT_EQ(remover->bodyStayTime, 4.0f);

  // The arrow was freed as something to pick up.
  EXPECT_EQ(l.arrow.parent(), nullptr);
  EXPECT_EQ(l.arrow.tag(), "Usable");
  EXPECT_TRUE(l.arrow.get<ArrowObject>()->falling);
  EXPECT_FALSE(l.arrow.get<Rigidbody>()->isKinematic);
  EXPECT_FALSE(l.arrow.get<BoxCollider>()->isTrigger);

  // Without a body on layer 13 along the shot, the chest alone is pushed from the attacker.
  const glm::vec3 push = directionOf(glm::vec3(1, 0, 0) - glm::vec3(0, 1.5f, 5)) * 10.0f;
  EXPECT_TRUE(near(chest->get<Rigidbody>()->velocity(), push, 1e-3f));
  EXPECT_TRUE(near(corpse->child("Legs")->get<Rigidbody>()->velocity(), {0, 0, 0}));
  // Destruction is only requested by the hit; the object leaves the scene in the next frame.
  l.frames(1);
  EXPECT_EQ(l.run.scene()->find("Enemy"), nullptr);
}

TEST(CharacterDamage, ACorpseBodyOnLayer13AlongTheShotTakesThePush) {
  CorpseLevel l;
  // Set on the template before the start, so the corpse made from it at death carries the layer.
  l.chest.setLayer(13);
  l.start();
  // The shot runs along x through the chest.
  l.cd->ApplyDamage({150, {-1, 0, 0}, {6, 1.2f, 0}, &l.player, true, false, nullptr, 0});
  GameObject* chest = l.made()->child("Chest");
  // The push follows the shot's own direction. The \"Chest\" rule would point from (6, 1.2, 0) to
  // (1, 0, 0) and add a downward part, so the zero y tells the two apart.
  EXPECT_TRUE(near(chest->get<Rigidbody>()->velocity(), {-10, 0, 0}, 1e-3f));
  // A shot with no sideways part pushes by the "Chest" rule instead.
  CorpseLevel m;
  m.chest.setLayer(13);
  // Back on x = 0, in line with a shot straight along -z. The expected push again tilts down,
  // which the shot's direction does not.
  m.enemy.setPosition({0, 0, 0});
  m.start();
  m.cd->ApplyDamage({150, {0, 0, -1}, {0, 1.2f, 6}, &m.player, true, false, nullptr, 0});
  const glm::vec3 rule = directionOf(glm::vec3(0, 0, 0) - glm::vec3(0, 1.2f, 6)) * 10.0f;
  EXPECT_TRUE(near(m.made()->child("Chest")->get<Rigidbody>()->velocity(), rule, 1e-3f));
}

// The blast point is lowered by 2.5 before the direction is taken: (1, 0, 0) - (3, -2.5, 0) = (-2,
// 2.5, 0), so bodies fly up as well as away. The speed may lie anywhere from 4.5 to 7.5, so only
// its bounds are checked.
TEST(CharacterDamage, AnExplosionPushesEveryCorpseBodyFromBelowTheBlast) {
  CorpseLevel l;
  l.start();
  const glm::vec3 blast{3, 0, 0};
  l.cd->ApplyDamage({150, {-1, 0, 0}, blast, nullptr, false, true, nullptr, 0});
  const glm::vec3 away = directionOf(glm::vec3(1, 0, 0) - (blast - glm::vec3(0, 2.5f, 0)));
  for (const char* name : {"Chest", "Legs"}) {
    SCOPED_TRACE(name);
    const glm::vec3 v = l.made()->child(name)->get<Rigidbody>()->velocity();
    EXPECT_NEAR(glm::dot(directionOf(v), away), 1.0f, 1e-4f);
    EXPECT_GE(glm::length(v), 4.5f - 1e-3f);
    EXPECT_LE(glm::length(v), 7.5f + 1e-3f);
  }
}

// For an enemy kept under a group object, the death has to request the destruction of the group,
// not just of the enemy inside it.
TEST(CharacterDamage, NotParentTakesTheParentAway) {
  CorpseLevel l;
  GameObject& group = l.object("Group");
  l.enemy.setParent(&group);
  l.cd->notParent = true;
  l.start();
  l.hit(150);
  EXPECT_TRUE(group.destroyRequested());
}

// Three limbs, a gun in the hand and a pickup template.
struct RagdollLevel : Level {
  Rigidbody& hips = limb("Hips", {0, 1, 0});
  Rigidbody& chest = limb("Chest", {0, 1.4f, 0});
  Rigidbody& head = limb("Head", {0, 1.8f, 0});
  GameObject& hand = object("Hand", {0.3f, 1.2f, 0.2f}, &enemy);
  GameObject& pickupTemplate = scene->createTemplate("GunPickup");
  Animator& animator = enemy.add<Animator>();
  NPCAttack& attack = enemy.add<NPCAttack>();

  RagdollLevel() {
    pickupTemplate.add<BoxCollider>();
    pickupTemplate.add<WeaponPickup>();
    // The hand's turn differs from the enemy's, so the tests can tell an offset along the enemy's
    // forward from one along the hand's.
    hand.setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    enemy.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // faces +x
    CharacterDamage& d = damage();
    d.gunObj = &hand;
    d.gunItem.root = &pickupTemplate;
  }
};

TEST(CharacterDamage, RagdollLimbsAreAnimatedWhileAliveAndLimpAfterDeath) {
  RagdollLevel l;
  l.start();
  l.frames(1);
  EXPECT_TRUE(l.cd->ragdollState);
  for (Rigidbody* b : {&l.hips, &l.chest, &l.head}) EXPECT_TRUE(b->isKinematic);
  EXPECT_TRUE(l.animator.enabled());

  // Names the chest as the body that was hit, which is why it alone is pushed later and the head
  // stays at rest.
  l.cd->ApplyDamage({150, {1, 0, 0}, {-5, 1.4f, 0}, &l.player, true, false, &l.chest, 0});
  EXPECT_TRUE(l.cd->ragdollActive);
  EXPECT_FALSE(l.ai.enabled());
  EXPECT_FALSE(l.agent.enabled());
  EXPECT_FALSE(l.attack.enabled());
  EXPECT_FALSE(l.animator.enabled());
  EXPECT_TRUE(l.hips.isKinematic);  // physics takes over in the next frame
  l.frames(1);
  EXPECT_FALSE(l.cd->ragdollState);
  for (Rigidbody* b : {&l.hips, &l.chest, &l.head}) EXPECT_FALSE(b->isKinematic);

  // The dropped weapon: the hand model hidden, a pickup 0.45 ahead, turned (0, 180, 180).
  EXPECT_FALSE(l.hand.activeSelf());
  GameObject* pickup = l.cd->gunInst.get();
  ASSERT_NE(pickup, nullptr);
  EXPECT_TRUE(near(pickup->position(), l.hand.position() + glm::vec3(0.45f, 0, 0), 1e-4f));
  // The extra turn is multiplied on the right, so it is applied in the hand's own axes and not in
  // the world's.
  const glm::quat turned = l.hand.rotation() * eulerDegrees({0, 180, 180});
  EXPECT_LT(glm::angle(glm::inverse(pickup->rotation()) * turned), 1e-3f);
  // The chest is pushed 0.02 s after the death, by attackForce, not by the body force.
  EXPECT_TRUE(near(l.chest.velocity(), {0, 0, 0}));
  l.runFor(0.05);
  EXPECT_TRUE(near(l.chest.velocity(), {2.75f, 0, 0}, 1e-2f));
  EXPECT_TRUE(near(l.head.velocity(), {0, 0, 0}, 1e-3f));
  // With gunStayTime -1 the pickup stays.
  l.runFor(3.0);
  EXPECT_NE(l.cd->gunInst.get(), nullptr);
}

TEST(CharacterDamage, ADroppedWeaponGoesAfterItsStayTime) {
  RagdollLevel l;
  l.cd->gunStayTime = 2.0f;
  l.start();
  l.frames(1);
  l.hit(150);
  l.frames(1);
  // A copy of the reference, not a plain pointer, because it has to read as empty once the pickup
  // is destroyed.
  Ref<GameObject> pickup = l.cd->gunInst;
  ASSERT_TRUE(pickup);
  // 1.9 s is still inside the stay time of 2 s; the further 0.2 s goes past it.
  l.runFor(1.9);
  EXPECT_TRUE(pickup);
  l.runFor(0.2);
  EXPECT_FALSE(pickup);
}

// The same lowering by 2.5 as for a corpse: (0, 0, 0) - (0, -2.5, 3) = (0, 2.5, -3), up and away.
// The speeds are lower, from 2.5 to 4.5, and the wait is needed because limbs are pushed a moment
// after the death.
TEST(CharacterDamage, ARagdollExplosionPushesEveryLimbFromBelowTheBlast) {
  RagdollLevel l;
  l.start();
  l.frames(1);
  const glm::vec3 blast{0, 0, 3};
  l.cd->ApplyDamage({150, {0, 0, -1}, blast, nullptr, false, true, nullptr, 0});
  l.runFor(0.05);
  const glm::vec3 away = directionOf(l.enemy.position() - (blast - glm::vec3(0, 2.5f, 0)));
  for (Rigidbody* b : {&l.hips, &l.chest, &l.head}) {
    const glm::vec3 v = b->velocity();
    EXPECT_NEAR(glm::dot(directionOf(v), away), 1.0f, 1e-3f);
    EXPECT_GE(glm::length(v), 2.5f - 1e-2f);
    EXPECT_LE(glm::length(v), 4.5f + 1e-2f);
  }
}

// ragdollState is false both before and after this death, so a change of that flag cannot be what
// triggers the handover. One frame still has to free the limbs, hide the hand's weapon and make
// the pickup.
TEST(CharacterDamage, ARagdollDeathBeforeTheFirstLivingFrameIsStillHandedOver) {
  RagdollLevel l;
  for (Rigidbody* b : {&l.hips, &l.chest, &l.head}) b->isKinematic = true;  // as a designer sets up limbs
  l.start();
  l.hit(150);  // before any frame has set ragdollState
  EXPECT_FALSE(l.cd->ragdollState);
  l.frames(1);
  for (Rigidbody* b : {&l.hips, &l.chest, &l.head}) EXPECT_FALSE(b->isKinematic);
  EXPECT_NE(l.cd->gunInst.get(), nullptr);
  EXPECT_FALSE(l.hand.activeSelf());
}

TEST(CharacterDamage, OnDieOnceAndOnKilledByPlayerOnlyForThePlayer) {
  for (bool byPlayer : {true, false}) {
    SCOPED_TRACE(byPlayer ? "the player's kill" : "another kill");
    RagdollLevel l;
    EventCounter& died = l.object("Counter").add<EventCounter>();
    EventCounter& byThePlayer = l.object("PlayerKills").add<EventCounter>();
    listen(l.cd->onDie, died);
    listen(l.cd->onKilledByPlayer, byThePlayer);
    l.start();
    l.frames(1);
    // 60 of 100 wounds without killing, so nothing may fire yet; the second 60 kills.
    l.hit(60, byPlayer);
    EXPECT_EQ(died.count, 0);
    l.hit(60, byPlayer);
    // Always from the player, so in the run with another killer a hit wrongly handled after death
    // would show up in the player's counter.
    l.hit(60, true);  // dead: ignored
    // Further frames give an event that fires again each frame the chance to raise the count above
    // 1.
    l.frames(2);
    EXPECT_EQ(died.count, 1);
    EXPECT_EQ(byThePlayer.count, byPlayer ? 1 : 0);
  }
}

}  // namespace
