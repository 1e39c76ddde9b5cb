// The player controller's climbing at an edge: walking (or holding use) in an
// enabled EdgeClimb volume at a ledge lifts the player onto the ledge; in a
// volume still switched off, the player stays below.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/scene.hpp"
#include "host/fps/edge_climb.hpp"
#include "host/fps/player_controller.hpp"
#include "host/platform/physics.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"

using namespace dread;

namespace {

struct Ledge : test::World {
  GameObject* player = nullptr;
  BoxCollider* edge = nullptr;
  explicit Ledge(bool edgeOn) {
    Scene* s = &newScene("ledge");
    GameObject& floor = s->createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.add<BoxCollider>().size = {20, 1, 20};
    GameObject& wall = s->createObject("Wall");  // a ledge 1.5 high from z = 2
    wall.setPosition({0, 0.75f, 3});
    wall.add<BoxCollider>().size = {4, 1.5f, 2};
    GameObject& climb = s->createObject("Climb");
    climb.setPosition({0, 0.75f, 1.8f});
    edge = &climb.add<BoxCollider>();
    edge->size = {2, 1.5f, 0.8f};
    edge->isTrigger = true;
    edge->setEnabled(edgeOn);
    climb.add<EdgeClimb>();
    player = &s->createObject("Player");
    player->setTag("Player");
    player->setPosition({0, 0.95f, 0});
    auto& body = player->add<CharacterController>();
    body.radius = 0.4f;
    body.height = 1.8f;
    player->add<PlayerController>();
    start();
  }
  void seconds(double t) {
    for (int i = 0, n = static_cast<int>(t * 60.0 + 0.5); i < n; ++i) rt.frame();
  }
  float feet() const { return player->position().y - 0.9f; }
};

TEST(EdgeClimb, ForwardHeldInTheVolumeLiftsThePlayerOntoTheLedge) {
  Ledge l(true);
  l.rt.input().setAxis("Vertical", 1.0f);
  l.seconds(1.0);  // 0.4 s to the wall, 0.5 s up at 2 units a second, then over
  EXPECT_NEAR(l.feet(), 1.5f, 0.15f);
  EXPECT_GT(l.player->position().z, 2.0f) << "over the edge";
  l.rt.input().setAxis("Vertical", 0.0f);
  l.seconds(1.0);
  EXPECT_NEAR(l.feet(), 1.5f, 0.15f) << "and it stands there";
}

TEST(EdgeClimb, UseHeldClimbsTooAndAVolumeSwitchedOffDoesNothing) {
  {
    Ledge l(true);
    l.rt.input().setAxis("Vertical", 1.0f);
    l.seconds(0.6);  // at the wall, inside the volume
    l.rt.input().setAxis("Vertical", 0.0f);
    l.rt.input().hold("Use");
    l.seconds(2.0);
    EXPECT_NEAR(l.feet(), 1.5f, 0.15f);
  }
  {
    Ledge l(false);
    l.rt.input().setAxis("Vertical", 1.0f);
    l.rt.input().hold("Use");
    l.seconds(1.5);
    EXPECT_LT(l.feet(), 0.2f);
    EXPECT_LT(l.player->position().z, 2.0f);
    l.edge->setEnabled(true);  // what EdgeClimbTriggerActivate does
    l.seconds(1.0);
    EXPECT_NEAR(l.feet(), 1.5f, 0.15f);
  }
}

}  // namespace
