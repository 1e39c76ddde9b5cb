// The door's easing, seen on its transform: a tilt from the scene is eased
// away with the turn, and a paused game leaves the door where it is; and the
// sound of each way it swings.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

#include "host/fps/player_controller.hpp"
#include "host/platform/audio.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "story/door_script.hpp"

using namespace dread;
using namespace dread::game;

namespace {

struct DoorLevel : test::World {
  GameObject* door = nullptr;
  DoorScript* script = nullptr;
  explicit DoorLevel(glm::quat startRotation) {
    Scene* s = &newScene("door");
    GameObject& hinge = s->createObject("Hinge");
    hinge.setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));  // the parent's own turn
    door = &s->createObject("Door", &hinge);
    door->setLocalRotation(startRotation);
    script = &door->add<DoorScript>();
    start();
  }
};

// About half the angle between two rotations, in radians, for small angles;
// without the loss of acos near 1.
float apart(glm::quat a, glm::quat b) {
  const glm::vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
  const glm::vec4 e(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
  return std::min(glm::length(d), glm::length(e));
}

TEST(DoorScript, ATiltFromTheSceneIsEasedAwayWithTheTurn) {
  // Tilted 20 degrees about x, relative to the parent.
  DoorLevel l(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
  l.script->open = true;
  l.frames(600);  // 10 s: the easing has all but arrived
  const glm::quat open = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  EXPECT_LT(apart(l.door->localRotation(), open), 1e-5f) << "relative to the parent, about the up axis only";
  EXPECT_NEAR(l.script->yaw, 90.0f, 1e-3f);
}

TEST(DoorScript, StandsStillWhileTheGameIsPaused) {
  DoorLevel l(glm::quat(1, 0, 0, 0));
  l.script->open = true;
  l.frames(10);
  const glm::quat before = l.door->localRotation();
  l.rt.setTimeScale(0.0f);
  l.frames(30);
  EXPECT_EQ(apart(l.door->localRotation(), before), 0.0f);
  l.rt.setTimeScale(1.0f);
  l.frames(1);
  EXPECT_GT(apart(l.door->localRotation(), before), 0.005f);
}

}  // namespace

// Opening plays doorSound; shutting plays closeSound, or doorSound again when
// the door has none.
TEST(DoorScript, ShuttingPlaysItsOwnSoundWhenItHasOne) {
  for (bool withClose : {true, false}) {
    test::World w;
    AudioClip opening, shutting;
    opening.name = "opening";
    opening.length = 0.5f;
    shutting.name = "shutting";
    shutting.length = 0.5f;
    std::vector<std::string> sounds;
    w.rt.timeline.addSink([&](const TimelineEvent& e) {
      if (e.kind == "sound") sounds.push_back(e.detail);
    });
    Scene& s = w.newScene("door");
    s.createObject("Player").add<PlayerController>();
    GameObject& door = s.createObject("Door");
    auto& source = door.add<AudioSource>();
    auto& script = door.add<DoorScript>();
    script.myFx = &source;
    script.doorSound = &opening;
    if (withClose) script.closeSound = &shutting;
    GameObject& text = s.createObject("Locked");
    script.lockedText = &text;
    w.start();
    script.ChangeDoorState();
    script.ChangeDoorState();
    EXPECT_EQ(sounds, (std::vector<std::string>{"plays once opening volume 1",
                                                withClose ? "plays once shutting volume 1" : "plays once opening volume 1"}))
        << (withClose ? "with a close sound" : "without one");
  }
}
