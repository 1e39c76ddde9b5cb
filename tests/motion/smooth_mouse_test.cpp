// The smoothed look: the angle limit, the bound of the recent-angle lists and
// the turn it gives its object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/core/gameobject.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"
#include "motion/smooth_mouse.hpp"

using dread::game::SmoothMouse;

namespace {

struct ClampCase {
  float angle, min, max, want;
};

TEST(ClampAngle, RemainderThenLimits) {
  const ClampCase cases[] = {
      {370.0f, -360.0f, 360.0f, 10.0f},    // the remainder keeps the sign of the angle
      {-370.0f, -360.0f, 360.0f, -10.0f},
      {720.0f, -360.0f, 360.0f, 0.0f},
      {359.0f, -360.0f, 360.0f, 359.0f},
      {360.0f, -360.0f, 360.0f, 0.0f},
      {100.0f, -60.0f, 60.0f, 60.0f},      // above max gives max
      {-100.0f, -60.0f, 60.0f, -60.0f},    // below min gives min
      {60.0f, -60.0f, 60.0f, 60.0f},       // the limits themselves stay
      {-60.0f, -60.0f, 60.0f, -60.0f},
      {30.0f, -60.0f, 60.0f, 30.0f},
      {400.0f, -60.0f, 60.0f, 40.0f},      // remainder first, then the limits
      {-400.0f, -60.0f, 60.0f, -40.0f},
      {430.0f, -60.0f, 60.0f, 60.0f},
  };
  for (const ClampCase& c : cases)
    EXPECT_FLOAT_EQ(SmoothMouse::ClampAngle(c.angle, c.min, c.max), c.want)
        << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")";
}

struct Look : dread::test::World {
  dread::Runtime& run = rt;
  SmoothMouse* look = nullptr;
  dread::GameObject* obj = nullptr;

  explicit Look(SmoothMouse::RotationAxes axes, float frameCounter = 20.0f,
                glm::quat start = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    obj = &newScene("look").createObject("Eye", nullptr);
    obj->setLocalRotation(start);
    look = &obj->add<SmoothMouse>();
    look->axes = axes;
    look->frameCounter = frameCounter;
    dread::test::World::start();
  }
  void frames(int n, float x, float y) {
    run.input().setAxis("Mouse X", x);
    run.input().setAxis("Mouse Y", y);
    for (int i = 0; i < n; ++i) run.frame();
  }
};

float angleBetween(glm::quat a, glm::quat b) { return glm::degrees(glm::angle(glm::inverse(a) * b)); }

TEST(SmoothMouse, NoInputKeepsTheStartRotationExactly) {
  const glm::quat start = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  Look l(SmoothMouse::RotationAxes::MouseXAndY, 20.0f, start);
  l.frames(40, 0.0f, 0.0f);
  EXPECT_EQ(l.look->rotAverageX, 0.0f);
  EXPECT_EQ(l.look->rotAverageY, 0.0f);
  EXPECT_EQ(l.obj->localRotation(), start);
}

TEST(SmoothMouse, ListsStayBelowTheirBound) {
  // (bound, values held once the lists have filled)
  const std::pair<float, size_t> cases[] = {{20.0f, 19}, {2.0f, 1}, {5.5f, 5}, {1.0f, 1}, {0.0f, 1}, {-3.0f, 1}};
  for (auto [bound, held] : cases) {
    Look l(SmoothMouse::RotationAxes::MouseXAndY, bound);
    l.frames(50, 0.1f, 0.1f);
    EXPECT_EQ(l.look->rotArrayX.size(), held) << "frameCounter " << bound;
    EXPECT_EQ(l.look->rotArrayY.size(), held) << "frameCounter " << bound;
  }
}

TEST(SmoothMouse, ABoundOfOneOrLessShowsTheNewestAngle) {
  Look l(SmoothMouse::RotationAxes::MouseX, 1.0f);
  l.frames(3, 1.0f, 0.0f);  // 15 degrees a frame
  EXPECT_FLOAT_EQ(l.look->rotAverageX, 45.0f);
  EXPECT_FLOAT_EQ(l.look->rotArrayX.back(), 45.0f);
}

TEST(SmoothMouse, ABoundThatIsNotFiniteStillBoundsTheLists) {
  for (float bound : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Look l(SmoothMouse::RotationAxes::MouseXAndY, bound);
    l.frames(100, 0.1f, 0.1f);
    EXPECT_EQ(l.look->rotArrayX.size(), 19u) << bound;
    EXPECT_EQ(l.look->rotArrayY.size(), 19u) << bound;
  }
}

TEST(SmoothMouse, TheAverageTrailsAFlickByTheWindow) {
  Look l(SmoothMouse::RotationAxes::MouseX);
  l.frames(1, 2.0f, 0.0f);  // one flick of 30 degrees
  EXPECT_FLOAT_EQ(l.look->rotAverageX, 30.0f);  // the only value yet
  l.frames(1, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(l.look->rotAverageX, 30.0f);
  // Starting from zeros, the flick reaches its full angle once the window holds only it.
  Look z(SmoothMouse::RotationAxes::MouseX);
  z.frames(30, 0.0f, 0.0f);
  z.frames(1, 2.0f, 0.0f);
  EXPECT_NEAR(z.look->rotAverageX, 30.0f / 19.0f, 1e-4f);
  z.frames(17, 0.0f, 0.0f);
  EXPECT_LT(z.look->rotAverageX, 30.0f);
  z.frames(1, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(z.look->rotAverageX, 30.0f);
}

TEST(SmoothMouse, TiltHoldsAtItsLimitAndComesBackLate) {
  Look l(SmoothMouse::RotationAxes::MouseY);
  // 10 frames of 10 degrees: the raw tilt reaches 100, the view settles at 60.
  l.frames(10, 0.0f, 10.0f / 15.0f);
  l.frames(30, 0.0f, 0.0f);
  EXPECT_NEAR(l.look->rotationY, 100.0f, 1e-3f);
  EXPECT_FLOAT_EQ(l.look->rotAverageY, 60.0f);
  EXPECT_LT(angleBetween(l.obj->localRotation(), glm::angleAxis(glm::radians(60.0f), glm::vec3(-1, 0, 0))), 1e-3f);
  // Moving back: no change while the average of the recent raw values stays above 60.
  l.frames(1, 0.0f, -1.0f);  // raw 85: the average is (18 × 100 + 85) / 19
  EXPECT_FLOAT_EQ(l.look->rotAverageY, 60.0f);
  l.frames(3, 0.0f, -1.0f);  // raw 40 now; the window still averages above 60
  EXPECT_FLOAT_EQ(l.look->rotAverageY, 60.0f);
  l.frames(10, 0.0f, 0.0f);  // (5 × 100 + 85 + 70 + 55 + 11 × 40) / 19 = 60.5
  EXPECT_FLOAT_EQ(l.look->rotAverageY, 60.0f);
  l.frames(1, 0.0f, 0.0f);  // 57.4
  EXPECT_NEAR(l.look->rotAverageY, (4 * 100 + 85 + 70 + 55 + 12 * 40) / 19.0f, 1e-3f);
}

TEST(SmoothMouse, PushingOnPastTheTiltLimitNeverSnapsTheViewLevel) {
  Look l(SmoothMouse::RotationAxes::MouseY);
  l.frames(8, 0.0f, 1.0f);  // the average has reached the limit
  ASSERT_FLOAT_EQ(l.look->rotAverageY, 60.0f);
  for (int i = 0; i < 60; ++i) {  // the raw tilt and then its average pass 360 and go on
    l.frames(1, 0.0f, 1.0f);
    ASSERT_FLOAT_EQ(l.look->rotAverageY, 60.0f) << "frame " << i << ", raw " << l.look->rotationY;
  }
  EXPECT_GT(l.look->rotationY, 720.0f);
}

TEST(SmoothMouse, TurnsOf370AndMinus370ShowAsTen) {
  for (float sign : {1.0f, -1.0f}) {
    Look l(SmoothMouse::RotationAxes::MouseX);
    l.frames(37, sign * 10.0f / 15.0f, 0.0f);  // raw turn ±370
    l.frames(19, 0.0f, 0.0f);                  // the window holds only ±370
    EXPECT_NEAR(l.look->rotationX, sign * 370.0f, 1e-3f);
    EXPECT_NEAR(l.look->rotAverageX, sign * 10.0f, 1e-3f);
    EXPECT_LT(angleBetween(l.obj->localRotation(), glm::angleAxis(glm::radians(sign * 10.0f), glm::vec3(0, 1, 0))),
              1e-2f);
  }
}

TEST(SmoothMouse, EachSingleAxisModeReadsOnlyItsAxis) {
  Look x(SmoothMouse::RotationAxes::MouseX);
  x.frames(5, 1.0f, 1.0f);
  EXPECT_EQ(x.look->rotationY, 0.0f);
  EXPECT_TRUE(x.look->rotArrayY.empty());
  EXPECT_GT(x.look->rotationX, 0.0f);
  Look y(SmoothMouse::RotationAxes::MouseY);
  y.frames(5, 1.0f, 1.0f);
  EXPECT_EQ(y.look->rotationX, 0.0f);
  EXPECT_TRUE(y.look->rotArrayX.empty());
  EXPECT_GT(y.look->rotationY, 0.0f);
}

TEST(SmoothMouse, BothAxesTiltFirstThenTurnOnTheStartRotation) {
  const glm::quat start = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  Look l(SmoothMouse::RotationAxes::MouseXAndY, 2.0f, start);  // bound 2: the newest value only
  l.frames(1, 2.0f, 1.0f);                                     // turn 30, tilt 15
  const glm::quat want = start * glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(15.0f), glm::vec3(-1, 0, 0));
  EXPECT_LT(angleBetween(l.obj->localRotation(), want), 1e-3f);
}

}  // namespace
