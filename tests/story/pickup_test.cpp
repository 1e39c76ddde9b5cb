// The pick-up steps shared by keys and simple pickups, seen from inside the
// frame: the order of the events, the sound and the destruction, and what
// happens without the scene's object pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/platform/camera.hpp"
#include "host/fps/camera_controller.hpp"
#include "host/fps/fading_impact_mark.hpp"
#include "host/fps/object_pool.hpp"
#include "host/fps/player_controller.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "story/key_pickup.hpp"
#include "story/simple_pickup.hpp"

using namespace dread;
using namespace dread::game;

namespace {

std::vector<std::string> journal;

// A listener that notes its call and whether the item was still in the scene.
class PickupListener : public Behaviour {
 public:
  void First() { note("first"); }
  void Second() { note("second"); }
  void note(const char* what) {
    GameObject* o = item.get();
    journal.push_back(std::string(what) + (o && !o->destroyRequested() ? " (item there)" : " (item gone)"));
  }
  Ref<GameObject> item;
};

}  // namespace

DREAD_REGISTER_AS(PickupListener, "TestPickupListener") {
  r.op(DREAD_NAMED(PickupListener, First)).op(DREAD_NAMED(PickupListener, Second));
}

namespace {

struct Level : test::World {
  std::vector<std::string> lines;  // sounds, destructions and warnings, in order
  GameObject* player = nullptr;
  PlayerController* controller = nullptr;
  AudioClip pickupClip = [] {
    AudioClip c;
    c.name = "pickup";
    c.length = 0.5f;
    return c;
  }();

  Level() {
    newScene("pickups");
    journal.clear();
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "sound" || e.kind == "destroy") {
        lines.push_back(e.kind + " " + e.subject);
        journal.push_back(e.kind + " " + e.subject);
      } else if (e.kind == "warning") {
        lines.push_back("warning " + e.detail);
      }
    });
    player = &scene->createObject("Player");
    player->setTag("Player");
    controller = &player->add<PlayerController>();
    controller->setEnabled(false);  // no fade screen in this level
    player->add<CharacterController>();
    GameObject& eye = scene->createObject("Eye", player);
    eye.setTag("MainCamera");
    eye.add<Camera>();
    eye.add<CameraController>().playerObj = player;
  }
  GameObject& item(const char* name) {
    GameObject& o = scene->createObject(name);
    o.setTag("Usable");
    o.add<BoxCollider>();
    return o;
  }
  void start() {
    test::World::start();
    rt.frame();
  }
  void use(Behaviour& b) {
    OpArg arg;
    arg.object = player;
    rt.invoke(b, *b.type().op("PickUpItem", ArgKind::Object), arg);
  }
};

TEST(SimplePickup, RaisesBothEventsWhileTheItemIsThereThenSoundsFreesAndGoes) {
  Level l;
  GameObject& item = l.item("Notebook");
  auto& pickup = item.add<SimplePickup>();
  pickup.pickupSound = &l.pickupClip;
  GameObject& mark = l.scene->createObject("Mark", &item);
  mark.add<FadingImpactMark>();
  GameObject& pool = l.scene->createObject("Pool");
  pool.add<ObjectPool>();
  GameObject& listenerObj = l.scene->createObject("Listener");
  auto& listener = listenerObj.add<PickupListener>();
  listener.item = &item;
  const TypeInfo& lt = listener.type();
  // Built field by field: GCC 12 at -O3 takes a braced Listener's empty argument for uninitialised.
  const auto listenerTo = [&](const char* op, const char* text) {
    Listener out;
    out.target = Ref<Behaviour>(&listener);
    out.op = lt.op(op);
    out.text = text;
    return out;
  };
  pickup.onDie_1.listeners.push_back(listenerTo("First", "Listener/First"));
  pickup.onDie_2.listeners.push_back(listenerTo("Second", "Listener/Second"));
  l.start();
  EXPECT_EQ(pickup.player.get(), l.controller) << "found through the main camera before the first frame";

  l.use(pickup);
  EXPECT_EQ(journal, (std::vector<std::string>{"first (item there)", "second (item there)", "sound [0, 0, 0]"}));
  EXPECT_EQ(mark.parent(), &pool) << "the mark went back to the pool, not with the item";
  EXPECT_FALSE(mark.activeSelf());
  l.rt.frame();
  EXPECT_EQ(l.rt.scene()->find("Notebook"), nullptr);
  EXPECT_NE(l.rt.scene()->find("Pool/Mark"), nullptr);
}

TEST(KeyPickup, WithoutThePoolTheMarksStopTheStepsBeforeTheItemGoes) {
  Level l;
  GameObject& item = l.item("Key");
  auto& key = item.add<KeyPickup>();
  key.itemName = "CellarKey";
  key.pickupSound = &l.pickupClip;
  l.scene->createObject("Mark", &item).add<FadingImpactMark>();
  l.start();
  l.use(key);
  l.rt.frame();
  // The name was added and the sound played; the missing pool is reported and
  // the item stays (a fault of the content, not a crash).
  EXPECT_EQ(l.controller->keys, (std::vector<std::string>{"CellarKey"}));
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0], "sound [0, 0, 0]");
  EXPECT_EQ(l.lines[1].rfind("warning", 0), 0u);
  EXPECT_NE(l.rt.scene()->find("Key"), nullptr);
}

TEST(KeyPickup, AnItemWithoutACollisionVolumeIsReportedBeforeTheFirstFrame) {
  Level l;
  GameObject& bare = l.scene->createObject("Bare");
  auto& key = bare.add<KeyPickup>();
  l.start();
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_NE(l.lines[0].find("Bare"), std::string::npos);
  EXPECT_EQ(key.player.get(), l.controller) << "the steps before the missing volume keep their effect";
}

}  // namespace

namespace {

// A pick-up sound the scene forgot is a missing reference: the steps before it
// keep their effect, the rest of the pick-up does not happen.
TEST(KeyPickup, WithoutItsSoundThePickUpStopsAtTheSoundStep) {
  Level l;
  GameObject& item = l.item("Key");
  auto& key = item.add<KeyPickup>();
  key.itemName = "CellarKey";
  l.start();
  l.use(key);
  l.rt.frame();
  EXPECT_EQ(l.controller->keys, (std::vector<std::string>{"CellarKey"})) << "the step before the sound took effect";
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_NE(l.lines[0].find("KeyPickup.pickupSound"), std::string::npos) << l.lines[0];
  EXPECT_NE(l.rt.scene()->find("Key"), nullptr) << "the item is not destroyed";
}

}  // namespace
