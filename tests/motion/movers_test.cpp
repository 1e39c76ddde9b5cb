// The scripted movers and effects: oscillators, spinner, the timed-move
// sequencer, walkers, followers, the shake, the flicker and the pulsing dissolve.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/gameobject.hpp"
#include "host/platform/camera.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"
#include "motion/effects.hpp"
#include "motion/followers.hpp"
#include "motion/moving.hpp"
#include "motion/oscillators.hpp"
#include "motion/simple_animator.hpp"
#include "motion/walkers.hpp"

using namespace dread;
using namespace dread::game;

namespace {

// Steps small scenes frame by frame and compares where objects end up with values worked out from
// speed and time. A test adds its objects and components to a World, starts it, advances it by
// frames or to a given time, then reads positions, headings or component fields. Settings made
// before the start are what the components begin with, and some tests check that a component
// replaces them. Many positions are compared within a tolerance, because movement happens in whole
// frames and may end a frame early or late.
bool near(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) { return glm::length(a - b) < tol; }

// The base class holds the runtime and the scene; this adds short names for them. The scene is
// opened in the constructor, so derived fixtures can create objects in their member initialisers.
struct World : test::World {
  Runtime& run = rt;
  World() { newScene("movers"); }

  GameObject& object(const std::string& name, glm::vec3 pos = glm::vec3(0.0f), GameObject* parent = nullptr) {
    GameObject& o = scene->createObject(name, parent);
    o.setLocalPosition(pos);
    return o;
  }
  // The argument is a point on the clock, not a duration: after runUntil(1.0), runUntil(1.3) adds
  // 0.3 s.
  void runUntil(double t) { until(t); }
  double now() const { return run.time.time; }
};

TEST(Oscillators, UpDownSwingsOneUnitAboutItsStartHeightAtSpeedThree) {
  World w;
  GameObject& o = w.object("Pickup", {2, 1, 3});
  UpDown& bob = o.add<UpDown>();
  bob.maxSpeed = 10;  // overridden before the first frame
  w.start();
  w.frames(1);
  EXPECT_EQ(bob.maxSpeed, 3);
  float lo = 10, hi = -10;
  // One full swing takes 2π / 3, about 2.1 s, so 2.5 s passes both the highest and the lowest
  // point.
  while (w.run.time.unscaledTime < 2.5) {
    w.frames(1);
    EXPECT_NEAR(o.position().y, 1.0f + std::sin(3.0 * w.now()), 1e-4);
    lo = std::min(lo, o.position().y);
    hi = std::max(hi, o.position().y);
  }
  EXPECT_NEAR(hi, 2.0f, 1e-2f);
  EXPECT_NEAR(lo, 0.0f, 1e-2f);
  // x and z stay where they are, even when moved by something else.
  o.setPosition({5, o.position().y, -1});
  w.frames(1);
  EXPECT_FLOAT_EQ(o.position().x, 5.0f);
  EXPECT_FLOAT_EQ(o.position().z, -1.0f);
}

// The set speed of 0.5 gives way to 3, as with UpDown. The swing is about the starting z of 3, and
// 30 frames bring it close to its far end, where a wrong speed or axis would show clearly.
TEST(Oscillators, LeftRightSwaysAlongWorldZ) {
  World w;
  GameObject& o = w.object("Sign", {2, 1, 3});
  LeftRight& sway = o.add<LeftRight>();
  sway.maxSpeed = 0.5f;
  w.start();
  w.frames(30);
  EXPECT_FLOAT_EQ(sway.maxSpeed, 3.0f);
  EXPECT_NEAR(o.position().z, 3.0f + std::sin(3.0 * w.now()), 1e-4);
  EXPECT_FLOAT_EQ(o.position().x, 2.0f);
  EXPECT_FLOAT_EQ(o.position().y, 1.0f);
}

// Each frame turns 2 × 1.5 = 3 degrees. Were the turn scaled by frame time, the run at 1/30 s
// would turn twice as far as the one at 1/60 s, and both could not reach 30.
TEST(RotatorTest, TurnsByItsAmountEveryFrameWhateverTheFrameTime) {
  for (double frameTime : {1.0 / 30.0, 1.0 / 60.0}) {
    World w;
    w.run.settings.frameTime = frameTime;
    GameObject& fan = w.object("Fan");
    Rotator& r = fan.add<Rotator>();
    r.yForceDirection = 2.0f;
    r.speedMultiplier = 1.5f;
    w.start();
    w.frames(10);  // 10 frames of 3 degrees, at any rate
    EXPECT_NEAR(motion::heading(fan), 30.0f, 1e-3f);
  }
}

TEST(RotatorTest, WorldPivoteTurnsAboutTheWorldAxes) {
  World w;
  GameObject& a = w.object("Own");
  GameObject& b = w.object("World");
  const glm::quat tilted = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  a.setRotation(tilted);
  b.setRotation(tilted);
  a.add<Rotator>().yForceDirection = 10.0f;
  Rotator& rb = b.add<Rotator>();
  rb.yForceDirection = 10.0f;
  rb.worldPivote = true;
  w.start();
  w.frames(1);
  EXPECT_EQ(rb.spacePivot, Rotator::Space::World);
  // The order of the product picks the axes: tilted * turn rotates about the object's own y axis,
  // turn * tilted about the world's. Starting from a 90 degree tilt keeps the two results far
  // apart; from an upright start they would be equal.
  const glm::quat turn = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
  EXPECT_LT(glm::angle(glm::inverse(a.rotation()) * (tilted * turn)), 1e-4f);
  EXPECT_LT(glm::angle(glm::inverse(b.rotation()) * (turn * tilted)), 1e-4f);
}

// ---- the sequencer ------------------------------------------------------------------

SimpleAnimator::Movement move(glm::vec3 dir, int32_t cycles, float cycleTime = 1.0f) {
  // The direction is a rate per second, in units or, for a rotation, degrees: {0, 0, 1} for a
  // cycleTime of 2 travels 2 units. A cycles value of -1 runs for ever and 0 skips the move.
  SimpleAnimator::Movement m;
  m.direction = dir;
  m.cycles = cycles;
  m.cycleTime = cycleTime;
  return m;
}

TEST(SimpleAnimatorTest, RunsAndRepeatsMovesByTheirCycles) {
  struct Row {
    const char* what;
    std::vector<SimpleAnimator::Movement> moves;
    bool cycled;
    double until;
    glm::vec3 where;
    int32_t current;
  };
  const glm::vec3 X{1, 0, 0}, Z{0, 0, 1};
  // Moves go 1 unit a second for 1 s, so each coordinate counts runs. A move reached by a switch
  // runs once plus the cycles of the move before it: in the second row Z runs 1 + 3 = 4 times and
  // ends at z 4. In the last row X takes 1 s and Z 2 s, which leaves 1.5 s of the second X by 4.5
  // s, hence x 2.5.
  const std::vector<Row> rows = {
      // The first move once, the one reached by a switch twice (its repeat comes from the move before).
      {"default cycles", {move(X, 1), move(Z, 1)}, false, 5.0, {1, 0, 2}, 1},
      {"a counted repeat", {move(X, 3), move(Z, 1)}, false, 8.0, {1, 0, 4}, 1},
      {"for ever, whatever cycled says", {move(X, -1)}, false, 4.0, {4, 0, 0}, 0},
      {"a skipped move", {move(X, 0), move(Z, 1)}, false, 4.0, {0, 0, 1}, 1},
      {"every move skipped stops at the last", {move(X, 0), move(Z, 0)}, false, 3.0, {0, 0, 0}, 1},
      // Back to the first, which now runs twice: its repeat comes from the last move's cycles.
      {"cycled starts again", {move(X, 1), move(Z, 1)}, true, 4.5, {2.5f, 0, 2}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    World w;
    GameObject& o = w.object("Mover");
    SimpleAnimator& a = o.add<SimpleAnimator>();
    a.movements = row.moves;
    a.cycled = row.cycled;
    w.start();
    w.runUntil(row.until);
    // Each restart spends one frame switching, so a run loses a frame's travel.
    EXPECT_TRUE(near(o.position(), row.where, 0.1f)) << o.position().x << " " << o.position().z;
    EXPECT_EQ(a.currentMovement, row.current);
  }
}

TEST(SimpleAnimatorTest, TimeScaleZeroPausesAndTheRunResumes) {
  World w;
  GameObject& o = w.object("Door");
  SimpleAnimator& a = o.add<SimpleAnimator>();
  a.movements = {move({0, 0, 1}, 1, 2.0f)};
  w.start();
  w.runUntil(0.5);
  const float before = o.position().z;
  w.run.setTimeScale(0.0f);
  // Game time stands still here, so the clock that runUntil watches has to keep going through the
  // pause.
  w.runUntil(3.0);
  EXPECT_FLOAT_EQ(o.position().z, before);
  w.run.setTimeScale(1.0f);
  // The 2 s move had 0.5 s before the pause and gets up to 2 s after it, enough to finish and then
  // stay at 2 units.
  w.runUntil(5.0);
  EXPECT_NEAR(o.position().z, 2.0f, 0.05f);  // the whole run of 2 s, paused in the middle
}

TEST(SimpleAnimatorTest, TurnsAboutTheWorldAxes) {
  World w;
  GameObject& o = w.object("Crank");
  o.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  SimpleAnimator& a = o.add<SimpleAnimator>();
  SimpleAnimator::Movement m = move({0, 45, 0}, 1, 2.0f);
  m.isRotation = true;
  a.movements = {m};
  w.start();
  w.runUntil(3.0);
  // 45 degrees a second for 2 s is 90 degrees. The turn stands on the left of the starting
  // rotation, which makes it a turn about the world's y axis.
  const glm::quat want = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  // The tolerance is about two frames of turning, since one frame at 60 a second turns 0.75
  // degrees.
  EXPECT_LT(glm::degrees(glm::angle(glm::inverse(o.rotation()) * want)), 1.5f);
}

TEST(SimpleAnimatorTest, NoMovesOrAMoveOutsideTheListIsNothingToDo) {
  World w;
  SimpleAnimator& empty = w.object("Empty").add<SimpleAnimator>();
  SimpleAnimator& two = w.object("Two").add<SimpleAnimator>();
  two.movements = {move({1, 0, 0}, -1), move({0, 0, 1}, -1)};
  w.start();
  w.frames(5);
  // An index past the end or below zero leaves both the current move and its cycle count as they
  // were, and on an empty list any index is out of range.
  empty.ChangeMovement(3);
  two.ChangeMovement(7);
  two.ChangeMovement(-1);
  EXPECT_EQ(two.currentMovement, 0);
  EXPECT_EQ(two.cycle, 0);
  two.ChangeMovement(1);
  EXPECT_EQ(two.currentMovement, 1);
  EXPECT_EQ(two.cycle, -1);  // taken from the move left
  w.frames(5);
  EXPECT_EQ(empty.gameObject().position(), glm::vec3(0.0f));
}

// ---- walkers ------------------------------------------------------------------------

struct Patrol : World {
  // These references are initialised in the order written, after the World base has opened its
  // scene, so the guard has to come before the components added to it.
  GameObject& guard = object("Guard", {0, 1, 0});
  CharacterController& mover = guard.add<CharacterController>();
  WPWalk& walk = guard.add<WPWalk>();
  Patrol() {
    mover.radius = 0.3f;
    mover.height = 1.8f;
    // The second point lies at height 5 while the guard stands at 1, so a walk that followed the
    // waypoint's height would show in y.
    for (glm::vec3 p : {glm::vec3(0, 0, 4), glm::vec3(4, 5, 4)}) walk.waypoint.emplace_back(&object("WP", p));
  }
};

TEST(WPWalkTest, WalksHorizontallyFromPointToPoint) {
  Patrol p;
  p.start();
  p.runUntil(1.0);
  EXPECT_NEAR(p.guard.position().y, 1.0f, 1e-3f);  // the waypoint's height does not count
  EXPECT_NEAR(p.guard.position().z, 3.0f, 0.1f);   // 3 units a second
  p.runUntil(1.3);
  EXPECT_EQ(p.walk.currentWaypoint, 1);  // no pause: on at the first frame of arrival
  EXPECT_EQ(p.walk.curTime, 0.0f);
  p.runUntil(2.0);  // on the way to the second point, turned toward it
  EXPECT_EQ(p.walk.currentWaypoint, 1);
  // 1.17 s is the time to walk 3.5 of the 4 units at speed 3, as the point counts as reached about
  // half a unit early. The rest of the 2 s goes into the second leg, about 2.5 units along x.
  EXPECT_NEAR(p.guard.position().x, 3.0f * (2.0f - 1.17f), 0.2f);
  EXPECT_NEAR(p.guard.position().y, 1.0f, 1e-3f);
  EXPECT_GT(p.guard.forward().x, 0.9f);
}

TEST(WPWalkTest, LoopOffStopsForGoodAtTheLastPointAfterItsPause) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "no loop");
    Patrol p;
    p.walk.loop = loop;
    p.walk.pauseDuration = 1.0f;
    p.start();
    // The guard arrives at about 1.17 s and pauses until about 2.17 s, so at 1.5 s the index has
    // not moved on yet and the pause clock is running.
    p.runUntil(1.5);
    EXPECT_EQ(p.walk.currentWaypoint, 0);  // waiting at the first point
    EXPECT_GT(p.walk.curTime, 0.0f);
    p.runUntil(5.0);
    if (!loop) {
      // The index rests one past the last of the two points, and that is what marks the walk as
      // finished.
      EXPECT_EQ(p.walk.currentWaypoint, 2);
      const glm::vec3 stop = p.guard.position();
      p.runUntil(8.0);
      EXPECT_EQ(p.guard.position(), stop);
      EXPECT_EQ(p.walk.currentWaypoint, 2);
    } else {
      // The second pause ends at about 4.35 s near x 3.5. By 5.5 s the guard has walked back to
      // the first point or nearly so, well below x 2.
      p.runUntil(5.5);
      EXPECT_EQ(p.walk.currentWaypoint, 0);  // back on the way to the first point
      EXPECT_LT(p.guard.position().x, 2.0f);
    }
  }
}

// The camera stands 10 up and 10 back and looks down at the origin at 45 degrees. Half of the 120
// degree view is 60, so its top edge points 15 degrees above the horizon. That gives the test both
// clicks that meet the ground and clicks that do not.
struct Clicking : World {
  GameObject& eye = object("Camera", {0, 10, -10});
  Camera& cam = eye.add<Camera>();
  GameObject& walker = object("Walker", {0, 0, 0});
  GameObject& marker = object("Marker", {0, 0, 0});
  PointAndClick_Movement& pc = walker.add<PointAndClick_Movement>();
  Clicking() {
    eye.setTag("MainCamera");
    cam.fieldOfView = 120.0f;  // the top of the view looks above the horizon
    eye.setRotation(motion::lookRotation(glm::vec3(0, -10, 10)));
    pc.markerObject = &marker;
  }
};

TEST(PointAndClick, AClickPutsTheMarkerOnTheGroundAndTheWalkerGoes) {
  Clicking c;
  c.start();
  c.run.input().click({960, 540});  // the centre of the view meets the ground at the origin's plane
  c.frames(1);
  EXPECT_TRUE(near(c.marker.position(), {0, 0, 0}, 1e-2f));
  // A click high in the sky meets the plane behind the camera: ignored.
  c.marker.setPosition({0, 0, 12});
  c.run.input().click({960, 1079});
  c.frames(1);
  EXPECT_TRUE(near(c.marker.position(), {0, 0, 12}, 1e-4f));
  // Far from the marker it walks there at 5 units a second and stops within reach.
  c.runUntil(4.0);
  // The marker is 12 units away, so coming within 2 takes 10 units, or 2 s at 5 units a second. At
  // 4 s the walker has long stopped.
  const float d = glm::length(c.marker.position() - c.walker.position());
  EXPECT_LE(d, 2.0f);
  const glm::vec3 stop = c.walker.position();
  c.frames(30);
  EXPECT_EQ(c.walker.position(), stop);
}

TEST(PointAndClick, AMarkerCloseBesideTheWalkerIsReachedNotCircled) {
  Clicking c;
  // Reach is 2, so the walker has only half a unit to close, but at right angles to its starting
  // heading. Walking forward at full speed while turning could keep it on a circle round the
  // marker for ever.
  c.marker.setPosition({2.5f, 0, 0});  // beside it, within the circle its turn alone would keep
  c.start();
  c.runUntil(5.0);
  EXPECT_LE(glm::length(c.marker.position() - c.walker.position()), 2.0f);
}

// ---- followers ----------------------------------------------------------------------

TEST(Followers, CameraFollowKeepsItsHeightOverTheTarget) {
  World w;
  GameObject& target = w.object("Player", {3, 1, 4});
  GameObject& cam = w.object("MapCam", {0, 20, 0});
  cam.add<CameraFollow>().Target = &target;
  w.start();
  w.frames(1);
  EXPECT_TRUE(near(cam.position(), {3, 20, 4}));
  // The target's height changes as well, from 1 to 7, so a camera still at 20 shows that only x
  // and z are followed.
  target.setPosition({-2, 7, 9});
  w.frames(1);
  EXPECT_TRUE(near(cam.position(), {-2, 20, 9}));
}

TEST(Followers, SmoothFollowTurnsTheShortWayRound) {
  World w;
  GameObject& car = w.object("Car");
  car.setRotation(glm::angleAxis(glm::radians(350.0f), glm::vec3(0, 1, 0)));
  GameObject& cam = w.object("Chase");
  SmoothFollow& f = cam.add<SmoothFollow>();
  f.target = &car;
  // Behind the car at heading 350, looking at it.
  cam.setPosition(-(glm::angleAxis(glm::radians(350.0f), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 10)) + glm::vec3(0, 5, 0));
  cam.setRotation(motion::lookRotation(car.position() - cam.position()));
  w.start();
  // The camera already sits in its place behind the car, 10 away and 5 up, so following should
  // change nothing yet.
  w.frames(2);
  EXPECT_NEAR(motion::heading(cam), 350.0f, 0.01f);
  car.setRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0)));
  float previous = 350.0f;
  for (int i = 0; i < 120; ++i) {
    w.frames(1);
    float h = motion::heading(cam);
    // Readings above 180 are shifted so that the path from 350 to 10 reads as -10 rising to 10. A
    // turn the long way would read 340 as -20, below the previous value, and fail on its first
    // frames.
    if (h > 180.0f) h -= 360.0f;  // through 0: 350 reads -10
    if (previous > 180.0f) previous -= 360.0f;
    EXPECT_GE(h, previous - 1e-3f) << "frame " << i;  // never back through 180
    EXPECT_LE(h, 10.0f + 1e-3f);
    previous = h;
  }
  EXPECT_NEAR(previous, 10.0f, 0.1f);
  // Height and distance hold while the heading swings round: the camera travels along a circle and
  // does not cut across it.
  EXPECT_NEAR(cam.position().y, 5.0f, 1e-3f);
  EXPECT_NEAR(glm::length(glm::vec2(cam.position().x, cam.position().z)), 10.0f, 1e-3f);
}

TEST(Followers, SmoothFollowWithoutATargetStaysPut) {
  World w;
  GameObject& cam = w.object("Chase", {1, 2, 3});
  cam.add<SmoothFollow>();
  w.start();
  w.frames(3);
  EXPECT_EQ(cam.position(), glm::vec3(1, 2, 3));
}

// ---- effects ------------------------------------------------------------------------

TEST(Effects, CameraShakeStaysWithinItsAmountAndComesBackToRest) {
  World w;
  GameObject& head = w.object("Head", {0, 1.6f, 0});
  GameObject& cam = w.object("Camera", {0, 0.1f, 0.2f}, &head);
  GameObject& scare = w.object("Scare");
  CameraShake& shake = scare.add<CameraShake>();
  shake.camTransform = &cam;
  // Off before the start, so that the first scare begins from the untouched rest position.
  shake.setEnabled(false);
  w.start();
  // The camera hangs under the head, so rest is its local position, and the shake is measured
  // there too.
  const glm::vec3 rest{0, 0.1f, 0.2f};
  for (int scareNo = 0; scareNo < 5; ++scareNo) {
    shake.setEnabled(true);
    float farthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
      w.frames(1);
      const float d = glm::length(cam.localPosition() - rest);
      EXPECT_LE(d, 0.7f + 1e-5f);
      farthest = std::max(farthest, d);
    }
    // Guards against a shake that hardly moves, which would pass the upper limit without doing
    // anything.
    EXPECT_GT(farthest, 0.3f);
    shake.setEnabled(false);
    EXPECT_EQ(cam.localPosition(), rest);  // no drift from one scare to the next
  }
  // Without a camera it shakes its own object.
  World v;
  GameObject& self = v.object("Self", {1, 1, 1});
  CameraShake& own = self.add<CameraShake>();
  v.start();
  v.frames(1);
  EXPECT_EQ(own.camTransform.get(), &self);
  EXPECT_LE(glm::length(self.localPosition() - glm::vec3(1)), 0.7f + 1e-5f);
}

TEST(Effects, LightFlickerIsTheAverageOfTheLastDraws) {
  for (int32_t smoothing : {1, 5}) {
    SCOPED_TRACE(smoothing);
    World w;
    GameObject& lamp = w.object("Lamp");
    Light& light = lamp.add<Light>();
    LightFlickerEffect& flicker = lamp.add<LightFlickerEffect>();
    flicker.smoothing = smoothing;
    flicker.minIntensity = 0.5f;
    flicker.maxIntensity = 2.0f;
    w.start();
    w.frames(20);
    // Twenty frames draw more values than the queue may hold, so the exact size shows that old
    // draws are dropped.
    ASSERT_EQ(flicker.smoothQueue.size(), static_cast<size_t>(smoothing));
    float sum = 0.0f;
    for (float v : flicker.smoothQueue) {
      EXPECT_GE(v, 0.5f);
      EXPECT_LE(v, 2.0f);
      sum += v;
    }
    EXPECT_NEAR(light.intensity, sum / static_cast<float>(smoothing), 1e-4f);
    if (smoothing == 1) {
      EXPECT_EQ(light.intensity, flicker.smoothQueue.back());  // unsmoothed
    }
  }
}

TEST(Effects, LightFlickerCorrectsASmoothingBelowOne) {
  World w;
  GameObject& lamp = w.object("Lamp");
  Light& light = lamp.add<Light>();
  LightFlickerEffect& flicker = lamp.add<LightFlickerEffect>();
  flicker.smoothing = 0;
  w.start();
  w.frames(10);
  // The corrected value is written back to the field. An average needs at least one draw, and with
  // one the light simply takes the latest.
  EXPECT_EQ(flicker.smoothing, 1);
  EXPECT_EQ(flicker.smoothQueue.size(), 1u);
  EXPECT_EQ(light.intensity, flicker.smoothQueue.back());
}

TEST(Effects, DissolveSphereSwingsItsOwnMaterial) {
  World w;
  GameObject& ball = w.object("Ball");
  MeshRenderer& mr = ball.add<MeshRenderer>();
  Material shared;
  mr.materials = {&shared};
  DissolveSphere& ds = ball.add<DissolveSphere>();
  w.start();
  // At 1 s the amount is 0.5 - 0.5 × 0.84, about 0.08, clearly apart from the 0.5 it has at time
  // 0.
  w.runUntil(1.0);
  ASSERT_NE(ds.mat, nullptr);
  EXPECT_NE(ds.mat, &shared);  // its own copy
  EXPECT_NEAR(ds.mat->GetFloat("_DissolveAmount"), 0.5 - 0.5 * std::sin(w.now()), 1e-5);
  // Other renderers may use the same material, so the swing must not reach it.
  EXPECT_EQ(shared.GetFloat("_DissolveAmount"), 0.0f);
}

}  // namespace
