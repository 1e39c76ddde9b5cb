// The first-person pieces that the story items lean on: the shared object pool,
// the positional one-shot sound player, freeing stuck arrows, and reaching the
// player controller from the main camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/platform/camera.hpp"
#include "host/fps/arrow_object.hpp"
#include "host/fps/camera_controller.hpp"
#include "host/fps/fading_impact_mark.hpp"
#include "host/fps/object_pool.hpp"
#include "host/fps/one_shot_sound.hpp"
#include "host/fps/player_controller.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

// What the use action called, in call order. Both classes below write to it and it outlives a
// scene, so a test has to clear it before each run.
std::vector<std::string> uses;

// Answers the use action with the scene object it is handed.
class UseTarget : public Behaviour {
 public:
  // A null user is written as "-", so a call that lost its argument shows up in the comparison
  // instead of crashing.
  void PickUpItem(GameObject* user) { uses.push_back(gameObject().name() + ".PickUpItem(" + (user ? user->name() : "-") + ")"); }
  void ActivateObject(GameObject* user) { uses.push_back(gameObject().name() + ".ActivateObject(" + (user ? user->name() : "-") + ")"); }
};
// Answers it without an argument, as doors do.
class UseParent : public Behaviour {
 public:
  // The empty brackets in the log tell this form from the one that takes the user.
  void PickUpItem() { uses.push_back(gameObject().name() + ".PickUpItem()"); }
  void ActivateObject() { uses.push_back(gameObject().name() + ".ActivateObject()"); }
};

}  // namespace

// PlayerController cannot know these test classes, so their methods are registered under the names
// the use action calls.
DREAD_REGISTER_AS(UseTarget, "TestUseTarget") {
  r.op(DREAD_NAMED(UseTarget, PickUpItem)).op(DREAD_NAMED(UseTarget, ActivateObject));
}
DREAD_REGISTER_AS(UseParent, "TestUseParent") {
  r.op(DREAD_NAMED(UseParent, PickUpItem)).op(DREAD_NAMED(UseParent, ActivateObject));
}

namespace {

using Harness = test::World;

TEST(ObjectPool, AReturnedCopyWaitsUnderThePoolAndIsHandedOutAgain) {
  Harness h;
  auto s = std::make_unique<Scene>("pool", 0);
  GameObject& mark = s->createTemplate("Mark");
  GameObject& poolObj = s->createObject("Pool");
  ObjectPool& pool = poolObj.add<ObjectPool>();
  GameObject& wall = s->createObject("Wall");
  // The scene changes owner but not address, so the references taken above stay good.
  h.rt.startScene(std::move(s));
  ASSERT_EQ(ObjectPool::instance(), &pool);

  // The last argument is the parent the copy is placed under; the calls below leave it out and
  // expect a copy without a parent.
  GameObject& first = pool.Spawn(mark, {1, 2, 3}, glm::quat(1, 0, 0, 0), &wall);
  EXPECT_EQ(first.parent(), &wall);
  EXPECT_TRUE(first.activeInHierarchy());
  pool.Return(first);
  EXPECT_EQ(first.parent(), &poolObj);
  EXPECT_FALSE(first.activeSelf());

  // A reused copy must carry nothing over from its last use: it left the wall, was switched off
  // and sat under the pool, and now has to be active, without a parent and at the new position.
  GameObject& again = pool.Spawn(mark, {4, 5, 6}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(&again, &first) << "the returned copy is reused, not a new one made";
  EXPECT_EQ(again.parent(), nullptr);
  EXPECT_TRUE(again.activeInHierarchy());
  EXPECT_NEAR(again.position().x, 4.0f, 1e-5f);
  // While the copy is out, a second request makes a new one.
  GameObject& second = pool.Spawn(mark, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(&second, &first);
  // Three Spawn calls: the first and third made copies, the second took the returned one. Hence 2
  // spawned and 1 reused.
  EXPECT_EQ(pool.spawned, 2);
  EXPECT_EQ(pool.reused, 1);
}

TEST(ObjectPool, OneInstancePerSceneAndNoneAfterItsSceneEnds) {
  Harness h;
  auto s = std::make_unique<Scene>("pool", 0);
  // The pool added first is expected to stay the instance; the later one only causes a warning.
  ObjectPool& first = s->createObject("Pool").add<ObjectPool>();
  s->createObject("Extra").add<ObjectPool>();
  h.rt.startScene(std::move(s));
  EXPECT_EQ(ObjectPool::instance(), &first);
  ASSERT_EQ(h.warnings().size(), 1u);
  EXPECT_NE(h.warnings()[0].find("second ObjectPool"), std::string::npos);
  // Starting another scene ends the one that owned the pool. The instance must then be null, or
  // callers would be left with a pointer to a destroyed object.
  h.rt.startScene(std::make_unique<Scene>("empty", 1));
  EXPECT_EQ(ObjectPool::instance(), nullptr);
}

TEST(FadingImpactMark, FadesAfterItsTimeThenGoesBackToThePoolAndStartsAfreshWhenReused) {
  Harness h;
  auto s = std::make_unique<Scene>("marks", 0);
  GameObject& mark = s->createTemplate("Mark");
  auto& proto = mark.add<FadingImpactMark>();
  // Set on the template, from which the pool makes its copies. A mark stays opaque for 0.5 s, then
  // fades over the next 0.5 s, and is done at 1 s.
  proto.startFadeTime = 0.5f;
  proto.fadeTime = 0.5f;
  GameObject& poolObj = s->createObject("Pool");
  ObjectPool& pool = poolObj.add<ObjectPool>();
  h.rt.startScene(std::move(s));
  GameObject& made = pool.Spawn(mark, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  auto* m = made.get<FadingImpactMark>();
  for (int i = 0; i < 45; ++i) h.rt.frame();  // 0.75 s
  EXPECT_TRUE(made.activeSelf());
  // At 0.75 s half of the fade is over: 1 - (0.75 - 0.5) / 0.5 = 0.5. Alpha drops by about 0.033 a
  // frame, more than the tolerance, so the timing is held to the frame.
  EXPECT_NEAR(m->alpha, 0.5f, 0.02f);
  for (int i = 0; i < 20; ++i) h.rt.frame();  // past 1 s
  EXPECT_FALSE(made.activeSelf());
  EXPECT_EQ(made.parent(), &poolObj);
  // No frame runs between this and the checks, so Spawn itself has to reset alpha and age. The
  // pointer m still serves because the same object comes back.
  GameObject& again = pool.Spawn(mark, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_EQ(&again, &made);
  EXPECT_EQ(m->alpha, 1.0f);
  EXPECT_EQ(m->age, 0.0f);
}

TEST(OneShotSound, ReportsTheClipPositionAndEverySetting) {
  Harness h;
  h.rt.startScene(std::make_unique<Scene>("sound", 0));
  AudioClip clip;
  clip.name = "key_pickup";
  OneShotSound settings{.volume = 0.75f, .spatialBlend = 1.0f, .pitch = 1.25f, .minDistance = 1.0f, .maxDistance = 500.0f};
  // These coordinates are exact in binary, so the event's subject prints as "[1.5, 0, -2]" with no
  // stray digits.
  PlayClipAt(&clip, {1.5f, 0.0f, -2.0f}, settings);
  ASSERT_EQ(h.events.size(), 2u);  // the scene start, then the sound
  const TimelineEvent& e = h.events.back();
  EXPECT_EQ(e.kind, "sound");
  EXPECT_EQ(e.subject, "[1.5, 0, -2]");
  EXPECT_EQ(e.data["clip"], "key_pickup");
  EXPECT_FLOAT_EQ(e.data["volume"].get<float>(), 0.75f);
  EXPECT_FLOAT_EQ(e.data["spatialBlend"].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(e.data["pitch"].get<float>(), 1.25f);
  EXPECT_FLOAT_EQ(e.data["minDistance"].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(e.data["maxDistance"].get<float>(), 500.0f);
}

TEST(ArrowObject, ReleasingEveryArrowBelowAnObjectDropsThemAsUsableBodies) {
  Harness h;
  auto s = std::make_unique<Scene>("arrows", 0);
  GameObject& target = s->createObject("Target");
  target.setPosition({0, 1, 0});
  GameObject& hidden = s->createObject("Hidden", &target);
  // The second arrow hangs below an inactive object, so the release has to search inactive
  // branches as well.
  hidden.SetActive(false);
  std::vector<GameObject*> arrows = {&s->createObject("A1", &target), &s->createObject("A2", &hidden)};
  for (GameObject* a : arrows) {
    a->setLocalPosition({0, 0, 0.5f});
    // Kinematic and trigger is how a stuck arrow is set up here; the release has to undo both
    // before the arrow can fall and collide.
    a->add<Rigidbody>().isKinematic = true;
    a->add<BoxCollider>().isTrigger = true;
    a->add<ArrowObject>();
  }
  h.rt.startScene(std::move(s));
  ArrowObject::ReleaseAllIn(target);
  for (GameObject* a : arrows) {
    SCOPED_TRACE(a->name());
    EXPECT_EQ(a->parent(), nullptr);
    // The arrow's local height is 0 and its target stands at 1. Dropping the parent without
    // converting to world coordinates would leave it at 0.
    EXPECT_NEAR(a->position().y, 1.0f, 1e-5f) << "keeps its place in the world";
    EXPECT_FALSE(a->get<Rigidbody>()->isKinematic);
    EXPECT_FALSE(a->get<BoxCollider>()->isTrigger);
    EXPECT_EQ(a->tag(), "Usable");
    EXPECT_TRUE(a->get<ArrowObject>()->falling);
  }
  // The target began with two children, Hidden and A1, and A1 has been detached.
  EXPECT_TRUE(target.children().size() == 1u) << "only the hidden holder is left";
}

// The use ray: from the view along its forward, useDistance long, only on a
// volume whose object is tagged "Usable"; PickUpItem on the object and its
// parents, then ActivateObject the same way.
TEST(PlayerController, UseCallsPickUpThenActivateUpTheUsedObjectsParents) {
  struct Row {
    const char* name;
    bool tagged;
    float distance;  // from the eye to the near face of the used volume
    bool reached;
  };
  // The two distances lie on either side of the controller's default useDistance. The last row
  // repeats the first with only the tag taken away, so the tag alone decides it.
  const Row rows[] = {
      {"usable within reach", true, 2.0f, true},
      {"usable out of reach", true, 2.6f, false},
      {"not tagged Usable", false, 2.0f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Otherwise the calls logged by the row before would still be there.
    uses.clear();
    Harness h;
    auto s = std::make_unique<Scene>("use", 0);
    GameObject& player = s->createObject("Player");
    player.setLayer(kIgnoreRaycastLayer);
    auto& pc = player.add<PlayerController>();
    // Its own start and updates are not wanted here; UseAction is called directly below and has to
    // work without them.
    pc.setEnabled(false);
    GameObject& eye = s->createObject("Eye", &player);
    eye.setLocalPosition({0, 1.7f, 0});
    pc.view = &eye;
    GameObject& cabinet = s->createObject("Cabinet");
    // The drawer's unit cube shares the cabinet's centre, so half a unit is added to put its near
    // face at the stated distance: 2.0 places the centre at 2.5. The height matches the eye's, so
    // a level ray meets it.
    cabinet.setLocalPosition({0, 1.7f, row.distance + 0.5f});
    cabinet.add<UseParent>();
    GameObject& drawer = s->createObject("Drawer", &cabinet);
    // Only the drawer is ever tagged. The cabinet is still called in the first row, so the tag
    // counts on the object hit and not on its parents.
    if (row.tagged) drawer.setTag("Usable");
    drawer.add<BoxCollider>();  // a unit cube: near face 0.5 before its centre
    drawer.add<UseTarget>();
    h.rt.startScene(std::move(s));
    h.rt.frame();
    pc.UseAction();
    // PickUpItem goes all the way up before ActivateObject starts again from the drawer;
    // alternating the two at each level would give a different list.
    if (row.reached)
      EXPECT_EQ(uses, (std::vector<std::string>{"Drawer.PickUpItem(Player)", "Cabinet.PickUpItem()",
                                                 "Drawer.ActivateObject(Player)", "Cabinet.ActivateObject()"}));
    else
      EXPECT_TRUE(uses.empty());
  }
}

// Each row removes one link of main camera -> CameraController -> player object
// -> PlayerController; the lookup names the missing link.
TEST(CameraController, FindsThePlayerControllerOrNamesTheMissingLink) {
  struct Row {
    const char* name;
    bool tagged, camera, controller, playerObj, player;
    const char* missing;  // part of the reported field, or null when found
  };
  // The flags follow the order of the links, and each row after the first clears exactly one, so
  // the reported name can only come from that link.
  const Row rows[] = {
      {"complete", true, true, true, true, true, nullptr},
      {"camera not tagged", false, true, true, true, true, "main camera"},
      {"no camera", true, false, true, true, true, "main camera"},
      {"no controller", true, true, false, true, true, "CameraController"},
      {"no player object", true, true, true, false, true, "playerObj"},
      {"no player controller", true, true, true, true, false, "PlayerController"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    auto s = std::make_unique<Scene>("cam", 0);
    GameObject& playerObj = s->createObject("Player");
    // Null in the row without a controller; that row expects an exception, so the null is never
    // compared.
    PlayerController* pc = row.player ? &playerObj.add<PlayerController>() : nullptr;
    if (pc) pc->setEnabled(false);  // no fade screen here: keep its start from running
    GameObject& eye = s->createObject("Eye");
    if (row.tagged) eye.setTag("MainCamera");
    if (row.camera) eye.add<Camera>();
    if (row.controller) {
      auto& cc = eye.add<CameraController>();
      if (row.playerObj) cc.playerObj = &playerObj;
    }
    h.rt.startScene(std::move(s));
    if (!row.missing) {
      EXPECT_EQ(&playerControllerFromMainCamera(), pc);
      continue;
    }
    try {
      playerControllerFromMainCamera();
      // Reached only if the lookup returned. It records a failure without throwing, so the handler
      // below does not see it.
      ADD_FAILURE() << "found a player controller";
    } catch (const MissingReference& m) {
      // Has to come first, since building a std::string from a null pointer is undefined.
      ASSERT_NE(m.field, nullptr);
      EXPECT_NE(std::string(m.field).find(row.missing), std::string::npos) << m.field;
    }
  }
}

}  // namespace

namespace {

// Slow motion runs game time slower for a span of real time, then gives it back,
// unless something else (a pause) set the time scale meanwhile.
TEST(PlayerController, SlowMotionLastsItsRealTimeAndLeavesAPauseAlone) {
  struct Case {
    const char* name;
    bool pauseMeanwhile;
    float scaleAfter;
  };
  for (const Case c : {Case{"plain", false, 1.0f}, Case{"paused meanwhile", true, 0.0f}}) {
    SCOPED_TRACE(c.name);
    Harness h;
    // At 0.1 s a frame the half second of slow motion ends on the fifth frame.
    h.rt.settings.frameTime = 0.1;
    auto s = std::make_unique<Scene>("t", 0);
    PlayerController& p = s->createObject("Player").add<PlayerController>();
    h.rt.startScene(std::move(s));
    p.SlowMotion(0.5f);
    EXPECT_FLOAT_EQ(h.rt.time.timeScale, p.slowMotionScale);
    for (int i = 0; i < 4; ++i) h.rt.frame();  // 0.4 s of real time
    EXPECT_FLOAT_EQ(h.rt.time.timeScale, p.slowMotionScale);
    // Game time has advanced by only the scaled part of the 0.4 s. The span itself is counted in
    // real time; counted in game time it would still be running after the fifth frame.
    EXPECT_NEAR(h.rt.time.time, 0.4 * p.slowMotionScale, 1e-6);
    // Stands for a pause that begins while the slow motion is still running.
    if (c.pauseMeanwhile) h.rt.setTimeScale(0.0f);
    h.rt.frame();  // 0.5 s
    // The end of the span restores 1 only if the scale is still the one slow motion set. After the
    // pause it stays 0, or the game would run on behind the pause.
    EXPECT_FLOAT_EQ(h.rt.time.timeScale, c.scaleAfter);
    // Cleared in both cases, so a pause does not leave the slow motion pending.
    EXPECT_FALSE(p.slowMotionActive);
  }
}

}  // namespace
