// A drawer's slide, step by step: openDistance 0.4 at openSpeed 1 takes 0.4 s
// of game time (20 physics steps of 0.02) and stops exactly there; a second use
// on the way sends it back from where it is; a paused game holds it.
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"
#include "story/drawer.hpp"

using namespace dread;
using dread::game::Drawer;

namespace {

struct Desk : test::World {
  GameObject* drawer = nullptr;
  Drawer* d = nullptr;
  explicit Desk(bool open) : test::World(test::frameTime(0.02)) {  // one physics step a frame
    Scene* s = &newScene("desk");
    drawer = &s->createObject("Drawer");
    drawer->setPosition({1, 1, 1});
    drawer->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // forward is +x
    d = &drawer->add<Drawer>();
    d->isOpen = open;
    d->openDistance = 0.4f;
    d->openSpeed = 1.0f;
    start();
  }
  void steps(int n) { frames(n); }
  float x() const { return drawer->position().x; }
};

TEST(Drawer, SlidesOutAgainstItsForwardInOpenDistanceOverSpeedAndStops) {
  Desk desk(false);
  desk.steps(2);
  EXPECT_NEAR(desk.d->positionClosed.x, 1.0f, 1e-6f);
  EXPECT_NEAR(desk.d->positionOpen.x, 0.6f, 1e-6f);
  desk.d->changeState();
  desk.steps(10);
  EXPECT_NEAR(desk.x(), 0.8f, 1e-5f) << "0.02 a step";
  desk.steps(10);
  EXPECT_NEAR(desk.x(), 0.6f, 1e-5f) << "there after 0.4 s";
  desk.steps(10);
  EXPECT_NEAR(desk.x(), 0.6f, 1e-5f) << "and stays";
  EXPECT_FLOAT_EQ(desk.drawer->position().z, 1.0f);
}

TEST(Drawer, ASecondUseOnTheWaySendsItBackFromWhereItIs) {
  Desk desk(false);
  desk.steps(1);
  desk.d->changeState();
  desk.steps(5);  // 0.1 out
  desk.d->changeState();
  desk.steps(3);
  EXPECT_NEAR(desk.x(), 0.96f, 1e-5f);
  desk.steps(5);
  EXPECT_NEAR(desk.x(), 1.0f, 1e-5f);
}

TEST(Drawer, OpenInTheSceneSlidesInAlongItsForwardAndPausedItHolds) {
  Desk desk(true);
  desk.steps(1);
  EXPECT_NEAR(desk.d->positionClosed.x, 1.4f, 1e-6f);
  desk.d->closeDrawer();
  desk.steps(5);
  EXPECT_NEAR(desk.x(), 1.1f, 1e-5f);
  desk.rt.setTimeScale(0.0f);
  desk.steps(20);
  EXPECT_NEAR(desk.x(), 1.1f, 1e-5f);
  desk.rt.setTimeScale(1.0f);
  desk.d->openDrawer();
  desk.steps(10);
  EXPECT_NEAR(desk.x(), 1.0f, 1e-5f);
}

}  // namespace
