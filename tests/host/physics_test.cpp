// The physics world as behaviours see it: trigger enter / stay / leave reports,
// ray and sphere casts, rigid bodies and the character mover.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

std::vector<std::string> reports;

// Writes "frame object kind other" for every trigger report it receives.
class TriggerLog : public Behaviour {
 public:
  void onTriggerEnter(GameObject& o) override { note("enter", o); }
  void onTriggerStay(GameObject& o) override { note("stay", o); }
  void onTriggerExit(GameObject& o) override { note("leave", o); }
  void note(const char* kind, GameObject& o) {
    reports.push_back(std::to_string(rt().time.frame) + " " + gameObject().name() + " " + kind + " " + o.name());
    if (onReport) onReport(*this, kind);
  }
  std::function<void(TriggerLog&, const std::string&)> onReport;
};

RunSettings oneStepPerFrame() {
  RunSettings s;
  s.frameTime = 0.02;
  s.fixedTime = 0.02f;
  return s;
}

// A scene made in code; one physics step per frame.
struct World : test::World {
  World() : test::World(oneStepPerFrame()) {
    newScene("physics");
    reports.clear();
  }
  GameObject& object(const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject& o = scene->createObject(name, parent);
    o.setLocalPosition(at);
    return o;
  }
  GameObject& box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
    GameObject& o = object(name, at);
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
  }
};

Rigidbody& kinematicBody(GameObject& o) {
  auto& rb = o.add<Rigidbody>();
  rb.isKinematic = true;
  return rb;
}

using Lines = std::vector<std::string>;

}  // namespace

// ---- trigger reports -----------------------------------------------------------

TEST(PhysicsTriggers, EnterOnceStayEveryStepInsideLeaveOnce) {
  World w;
  GameObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  zone.add<TriggerLog>();
  GameObject& ball = w.object("Ball", {-5, 0, 0});
  ball.add<SphereCollider>();
  kinematicBody(ball);
  ball.add<TriggerLog>();
  w.start();
  w.frames(1);  // frame 0: outside
  ball.setPosition({0, 0, 0});
  w.frames(3);  // frames 1..3 inside
  ball.setPosition({5, 0, 0});
  w.frames(2);  // frame 4 leaves, frame 5 nothing
  // The step of entry is a step inside: it reports the stay after the enter.
  EXPECT_EQ(reports, (Lines{"1 Zone enter Ball", "1 Ball enter Zone", "1 Zone stay Ball", "1 Ball stay Zone",
                            "2 Zone stay Ball", "2 Ball stay Zone", "3 Zone stay Ball", "3 Ball stay Zone",
                            "4 Zone leave Ball", "4 Ball leave Zone"}));
}

TEST(PhysicsTriggers, StayAtEveryStepOfAFrame) {
  World w;
  w.rt.settings.frameTime = 0.06;  // three steps per frame
  GameObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  zone.add<TriggerLog>();
  GameObject& ball = w.object("Ball", {0, 0, 0});
  ball.add<SphereCollider>();
  kinematicBody(ball);
  w.start();
  w.frames(1);
  EXPECT_EQ(reports, (Lines{"0 Zone enter Ball", "0 Zone stay Ball", "0 Zone stay Ball", "0 Zone stay Ball"}));
}

// Which pairs report: a rigid body or a character mover on at least one side.
TEST(PhysicsTriggers, ReportNeedsABodyOrAMoverOnOneSide) {
  struct Case {
    const char* name;
    bool otherTrigger;
    bool otherBody;      // kinematic body on the other volume's object
    bool otherMover;     // a character mover instead of a volume
    bool triggerBody;    // kinematic body on the trigger's object
    bool parentBody;     // the other volume's body sits on its parent
    Lines expected;
  };
  const Lines kBoth = {"0 Zone enter Other", "0 Other enter Zone", "0 Zone stay Other", "0 Other stay Zone"};
  const std::vector<Case> cases = {
      {"static solid", false, false, false, false, false, {}},
      {"static trigger", true, false, false, false, false, {}},
      {"solid with body", false, true, false, false, false, kBoth},
      {"trigger with body", true, true, false, false, false, kBoth},
      {"trigger's own body", false, false, false, true, false, kBoth},
      {"mover", false, false, true, false, false, kBoth},
      {"body on parent", false, false, false, false, true,
       {"0 Zone enter Other", "0 Other enter Zone", "0 Holder enter Zone", "0 Zone stay Other", "0 Other stay Zone",
        "0 Holder stay Zone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.add<TriggerLog>();
    if (c.triggerBody) kinematicBody(zone);
    GameObject* parent = nullptr;
    if (c.parentBody) {
      parent = &w.object("Holder", {0, 5, 0});
      parent->add<TriggerLog>();
      kinematicBody(*parent);
    }
    GameObject& other = w.object("Other", {0, 0, 0}, parent);
    if (parent) other.setPosition({0, 0, 0});
    other.add<TriggerLog>();
    if (c.otherMover) {
      other.add<CharacterController>();
    } else {
      auto& s = other.add<SphereCollider>();
      s.isTrigger = c.otherTrigger;
    }
    if (c.otherBody) kinematicBody(other);
    w.start();
    w.rt.frame();
    EXPECT_EQ(reports, c.expected);
  }
}

// A volume that leaves the world while overlapping reports no leave, on either
// side; when it comes back the overlap is new.
TEST(PhysicsTriggers, LeavingTheWorldInsideEndsThePairSilently) {
  enum How { DisableVolume, Deactivate, Destroy };
  struct Case {
    const char* name;
    How how;
    bool triggerSide;
  };
  const std::vector<Case> cases = {
      {"disable the body's volume", DisableVolume, false}, {"disable the trigger", DisableVolume, true},
      {"deactivate the body", Deactivate, false},          {"deactivate the trigger", Deactivate, true},
      {"destroy the body", Destroy, false},                {"destroy the trigger", Destroy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.add<TriggerLog>();
    GameObject& ball = w.object("Ball", {0, 0, 0});
    auto& sphere = ball.add<SphereCollider>();
    kinematicBody(ball);
    ball.add<TriggerLog>();
    w.start();
    w.frames(2);
    ASSERT_EQ(reports.size(), 6u);  // enter and stay, then stay, on both sides
    reports.clear();
    GameObject& target = c.triggerSide ? zone : ball;
    Collider& volume = c.triggerSide ? static_cast<Collider&>(*zone.get<BoxCollider>()) : sphere;
    if (c.how == DisableVolume) volume.setEnabled(false);
    if (c.how == Deactivate) target.SetActive(false);
    if (c.how == Destroy) w.rt.destroy(target);
    w.frames(3);
    if (c.how == Destroy) {
      // Destruction takes effect at the end of the frame: the steps before it still see the volume.
      EXPECT_EQ(reports, (Lines{"2 Zone stay Ball", "2 Ball stay Zone"}));
      continue;
    }
    // The remaining side hears nothing.
    EXPECT_EQ(reports, Lines{});
    if (c.how == DisableVolume) volume.setEnabled(true);
    if (c.how == Deactivate) target.SetActive(true);
    w.rt.frame();
    EXPECT_EQ(reports, (Lines{"5 Zone enter Ball", "5 Ball enter Zone", "5 Zone stay Ball", "5 Ball stay Zone"}));
  }
}

TEST(PhysicsTriggers, DisabledBehavioursHearReportsInactiveObjectsDoNot) {
  World w;
  GameObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto& log = zone.add<TriggerLog>();
  log.setEnabled(false);
  GameObject& ball = w.object("Ball", {0, 0, 0});
  ball.add<SphereCollider>();
  kinematicBody(ball);
  ball.add<TriggerLog>();
  // The zone's first report switches the ball's object off: the ball hears nothing.
  log.onReport = [&ball](TriggerLog&, const std::string&) { ball.SetActive(false); };
  w.start();
  w.frames(3);
  EXPECT_EQ(reports, (Lines{"0 Zone enter Ball"}));
}

TEST(PhysicsTriggers, ExcludedPairsNeitherReportNorCollide) {
  World w;
  GameObject& zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  zone.add<TriggerLog>();
  GameObject& ball = w.object("Ball", {0, 0, 0.6f});
  auto& sphere = ball.add<SphereCollider>();
  kinematicBody(ball);
  GameObject& player = w.object("Player", {0, 0, -0.6f});
  auto& mover = player.add<CharacterController>();
  w.start();
  Physics::IgnoreCollision(*zone.get<BoxCollider>(), sphere);
  Physics::IgnoreCollision(*zone.get<BoxCollider>(), mover);
  w.frames(2);
  EXPECT_EQ(reports, Lines{});
  // Lifted again, the pair is new.
  Physics::IgnoreCollision(*zone.get<BoxCollider>(), sphere, false);
  w.frames(1);
  EXPECT_EQ(reports, (Lines{"2 Zone enter Ball", "2 Zone stay Ball"}));

  // A wall excluded from the mover does not stop it.
  GameObject& wall = w.box("Wall", {2, 0, 0}, {1, 4, 4});
  w.rt.frame();
  mover.Move({3, 0, 0});
  EXPECT_NEAR(player.position().x, 1.0f, 0.02f);
  player.setPosition({0, 0, -0.6f});
  Physics::IgnoreCollision(*wall.get<BoxCollider>(), mover);
  mover.Move({3, 0, 0});
  EXPECT_NEAR(player.position().x, 3.0f, 1e-4f);
}

// ---- queries ---------------------------------------------------------------------

TEST(PhysicsQueries, RayLengthLayersAndTriggers) {
  struct Case {
    const char* name;
    float maxDistance;
    int layer;      // of the wall
    int mask;       // 0: the default mask
    bool trigger;
    bool queriesHitTriggers;
    bool hits;
  };
  const std::vector<Case> cases = {
      {"short of the surface", 2.9f, 0, 0, false, true, false},
      {"past the surface", 3.1f, 0, 0, false, true, true},
      {"unlimited", INFINITY, 0, 0, false, true, true},
      {"layer outside the mask", 10, 5, ~(1 << 5), false, true, false},
      {"layer in the mask", 10, 5, 1 << 5, false, true, true},
      {"default mask skips layer 2", 10, kIgnoreRaycastLayer, 0, false, true, false},
      {"all layers hit layer 2", 10, kIgnoreRaycastLayer, kAllLayers, false, true, true},
      {"trigger, setting on", 10, 0, 0, true, true, true},
      {"trigger, setting off", 10, 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.content.queriesHitTriggers = c.queriesHitTriggers;
    GameObject& wall = w.box("Wall", {0, 0, 3.5f}, {4, 4, 1}, c.trigger);  // near face at z = 3
    wall.setLayer(c.layer);
    w.start();
    RaycastHit hit;
    bool got = c.mask ? Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask)
                      : Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance);
    EXPECT_EQ(got, c.hits);
    if (got) {
      EXPECT_NEAR(hit.distance, 3.0f, 2e-3f);
      EXPECT_NEAR(hit.point.z, 3.0f, 2e-3f);
      EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
      EXPECT_EQ(hit.colliderObject, &wall);
    }
  }
}

TEST(PhysicsQueries, HitObjectIsTheBodysFirstHitHidesTheRest) {
  World w;
  GameObject& crate = w.object("Crate", {0, 0, 5});
  auto& rb = kinematicBody(crate);
  GameObject& lid = w.object("Lid", {0, 0, -1}, &crate);  // world z = 4
  auto& lidBox = lid.add<BoxCollider>();
  GameObject& behind = w.box("Behind", {0, 0, 8}, {1, 1, 1});
  w.start();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 2e-3f);
  EXPECT_EQ(hit.collider, &lidBox);
  EXPECT_EQ(hit.colliderObject, &lid);
  EXPECT_EQ(hit.object, &crate);
  EXPECT_EQ(hit.rigidbody, &rb);
  // From inside the lid, the lid is not seen; what lies behind is.
  ASSERT_TRUE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.colliderObject, &behind);
  EXPECT_EQ(hit.object, &behind);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 3.5f, 2e-3f);
}

TEST(PhysicsQueries, RaysHitMoversButNotFromInside) {
  World w;
  GameObject& player = w.object("Player", {0, 1, 5});
  player.add<CharacterController>();
  w.start();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &player);
  EXPECT_EQ(hit.colliderObject, &player);
  EXPECT_EQ(hit.collider, nullptr);
  EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 1.5f, 5}, {0, 0, 1}, hit, 10));
}

TEST(PhysicsQueries, SphereCastSweepsAWidth) {
  World w;
  GameObject& post = w.box("Post", {0.8f, 0, 5}, {1, 4, 1});  // faces at x = 0.3 and z = 4.5
  w.start();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &post);
  // The sphere's side meets the post's near edge (x = 0.3, z = 4.5) with its
  // center at z = 4.5 - sqrt(0.5^2 - 0.3^2) = 4.1.
  EXPECT_NEAR(hit.distance, 4.1f, 0.03f);
  EXPECT_NEAR(hit.point.x, 0.3f, 0.03f);
  EXPECT_NEAR(hit.point.z, 4.5f, 0.03f);
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 3.5f));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 10));
}

// ---- rigid bodies ----------------------------------------------------------------

TEST(PhysicsBodies, FallsWithGravityAndComesToRestOnTheFloor) {
  World w;
  w.box("Floor", {0, -0.5f, 0}, {20, 1, 20});  // top at y = 0
  GameObject& crate = w.box("Crate", {0, 10, 0}, {1, 1, 1});
  crate.add<Rigidbody>();
  GameObject& feather = w.box("Feather", {5, 10, 0}, {1, 1, 1});
  feather.add<Rigidbody>().useGravity = false;
  w.start();
  w.frames(50);  // 1 s: 10 - g t^2 / 2 in fixed steps
  EXPECT_NEAR(crate.position().y, 10.0f - 0.5f * 9.81f, 0.1f);
  EXPECT_NEAR(crate.get<Rigidbody>()->velocity().y, -9.81f, 0.05f);
  EXPECT_FLOAT_EQ(feather.position().y, 10.0f);
  w.frames(150);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
  EXPECT_NEAR(crate.get<Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

TEST(PhysicsBodies, ImpulsesAndVelocityChanges) {
  struct Case {
    ForceMode mode;
    glm::vec3 push;
    float velocity;  // along x, mass 2
  };
  const std::vector<Case> cases = {
      {ForceMode::Impulse, {4, 0, 0}, 2.0f},
      {ForceMode::VelocityChange, {4, 0, 0}, 4.0f},
      {ForceMode::Force, {100, 0, 0}, 1.0f},         // for one step of 0.02 s
      {ForceMode::Acceleration, {50, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    World w;
    GameObject& puck = w.box("Puck", {0, 0, 0}, {1, 1, 1});
    auto& rb = puck.add<Rigidbody>();
    rb.mass = 2;
    rb.useGravity = false;
    w.start();
    rb.AddForce(c.push, c.mode);
    w.frames(1);
    EXPECT_NEAR(rb.velocity().x, c.velocity, 1e-3f);
    w.frames(50);
    EXPECT_NEAR(puck.position().x, c.velocity * 1.02f, 0.01f);
  }
}

TEST(PhysicsBodies, KinematicBodiesStayUntilReleased) {
  World w;
  GameObject& board = w.box("Board", {0, 5, 0}, {2, 0.1f, 0.5f});
  auto& rb = board.add<Rigidbody>();
  rb.setKinematic(true);
  w.start();
  rb.AddForce({0, 100, 0}, ForceMode::Impulse);  // no effect on a kinematic body
  w.frames(20);
  EXPECT_FLOAT_EQ(board.position().y, 5.0f);
  // Moved by its object, it stays where it was put.
  board.setPosition({1, 6, 0});
  w.frames(5);
  EXPECT_FLOAT_EQ(board.position().y, 6.0f);
  rb.setKinematic(false);
  w.frames(25);
  EXPECT_LT(board.position().y, 6.0f - 1.0f);
  EXPECT_FLOAT_EQ(board.position().x, 1.0f);
}

TEST(PhysicsBodies, ABodyAddedAtRunTimeTakesItsVolumesAlong) {
  World w;
  GameObject& door = w.object("Door", {0, 3, 0});
  GameObject& plank = w.object("Plank", {0, 0.5f, 0}, &door);
  plank.add<BoxCollider>().size = {2, 0.2f, 0.2f};
  w.start();
  w.frames(5);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object, &plank);  // static: no body yet
  auto& rb = door.add<Rigidbody>();
  rb.freezeRotation(true);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object, &door);
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_EQ(plank.get<BoxCollider>()->attachedRigidbody(), &rb);
  w.frames(50);
  EXPECT_NEAR(door.position().y, 3.0f - 0.5f * 9.81f, 0.1f);
  EXPECT_NEAR(plank.position().y, door.position().y + 0.5f, 1e-4f);
  EXPECT_NEAR(glm::dot(door.rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-6f);
  // Without the body the volume is static again, where the body left it.
  const float y = plank.position().y;
  rb.setEnabled(false);
  w.frames(10);
  EXPECT_FLOAT_EQ(plank.position().y, y);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object, &plank);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

// ---- the character mover -----------------------------------------------------

TEST(PhysicsMover, StopsAtWallsAndSlidesAlongThem) {
  struct Case {
    const char* name;
    glm::vec3 delta;
    glm::vec3 expected;
  };
  // The wall's face is at x = 1.5; the mover's radius is 0.5.
  const std::vector<Case> cases = {
      {"straight into the wall", {3, 0, 0}, {1.0f, 0, 0}},
      {"slanting: slides along", {3, 0, 3}, {1.0f, 0, 3}},
      {"along the wall", {0, 0, -2}, {0, 0, -2}},
      {"away from the wall", {-2, 0, 0}, {-2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.box("Wall", {2, 0, 0}, {1, 6, 20});
    GameObject& player = w.object("Player", {0, 0, 0});
    auto& mover = player.add<CharacterController>();
    w.start();
    mover.Move(c.delta);
    EXPECT_NEAR(player.position().x, c.expected.x, 0.02f);
    EXPECT_NEAR(player.position().y, c.expected.y, 1e-4f);
    EXPECT_NEAR(player.position().z, c.expected.z, 0.02f);
    EXPECT_FALSE(mover.isGrounded());
    // Stopped at the wall, it does not creep into it.
    mover.Move(c.delta);
    EXPECT_LT(player.position().x, 1.0f + 1e-4f);
  }
}

TEST(PhysicsMover, LandsOnTheFloorAndIsGrounded) {
  World w;
  w.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject& player = w.object("Player", {0, 3, 0});
  auto& mover = player.add<CharacterController>();  // height 2: feet 1 below the object
  w.start();
  mover.Move({0, -1, 0});
  EXPECT_FALSE(mover.isGrounded());
  EXPECT_NEAR(player.position().y, 2.0f, 1e-4f);
  mover.Move({0.5f, -5, 0});
  EXPECT_TRUE(mover.isGrounded());
  EXPECT_NEAR(player.position().y, 1.0f, 0.02f);
  EXPECT_NEAR(player.position().x, 0.5f, 1e-3f);
  // A walk on the floor, pressed down as a player controller does.
  mover.Move({1, -0.01f, 0});
  EXPECT_TRUE(mover.isGrounded());
  EXPECT_NEAR(player.position().x, 1.5f, 1e-3f);
  EXPECT_NEAR(player.position().y, 1.0f, 0.02f);
}

TEST(PhysicsMover, WalksThroughTriggersAndIsReportedAsABody) {
  World w;
  GameObject& zone = w.box("Zone", {3, 0, 0}, {1, 4, 4}, true);
  zone.add<TriggerLog>();
  GameObject& player = w.object("Player", {0, 0, 0});
  player.setTag("Player");
  auto& mover = player.add<CharacterController>();
  player.add<TriggerLog>();
  w.start();
  for (int i = 0; i < 6; ++i) {
    mover.Move({1, 0, 0});  // through the zone: x = 1 .. 6
    w.rt.frame();
  }
  EXPECT_NEAR(player.position().x, 6.0f, 1e-4f);
  EXPECT_EQ(reports, (Lines{"1 Zone enter Player", "1 Player enter Zone", "1 Zone stay Player", "1 Player stay Zone",
                            "2 Zone stay Player", "2 Player stay Zone", "3 Zone stay Player", "3 Player stay Zone",
                            "4 Zone leave Player", "4 Player leave Zone"}));
  // Teleported in and out, the overlaps follow.
  reports.clear();
  player.setPosition({3, 0, 0});
  w.rt.frame();
  player.setPosition({-3, 0, 0});
  w.rt.frame();
  EXPECT_EQ(reports, (Lines{"6 Zone enter Player", "6 Player enter Zone", "6 Zone stay Player", "6 Player stay Zone",
                            "7 Zone leave Player", "7 Player leave Zone"}));
}

TEST(PhysicsMover, BodiesCollideWithTheMover) {
  World w;
  GameObject& player = w.object("Player", {0, 0, 0});
  player.add<CharacterController>();
  GameObject& ball = w.object("Ball", {0, 4, 0});
  ball.add<SphereCollider>();
  ball.add<Rigidbody>();
  w.start();
  w.frames(150);
  // Rests on the top of the capsule (y = 1) at radius 0.5.
  EXPECT_NEAR(ball.position().y, 1.5f, 0.05f);
}

TEST(PhysicsMover, ClimbsStepsUpToTheStepOffset) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  for (const Case& c : std::vector<Case>{{0.2f, true}, {0.29f, true}, {0.5f, false}}) {
    SCOPED_TRACE(c.stepHeight);
    World w;
    w.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    w.box("Step", {3, c.stepHeight / 2, 0}, {2, c.stepHeight, 4});  // from x = 2
    GameObject& player = w.object("Player", {0, 1.01f, 0});
    auto& mover = player.add<CharacterController>();  // step offset 0.3
    w.start();
    mover.Move({0, -0.1f, 0});
    ASSERT_TRUE(mover.isGrounded());
    for (int i = 0; i < 20; ++i) mover.Move({0.15f, -0.05f, 0});  // 3 m towards the step
    if (c.climbs) {
      // Up the edge it loses a little of the way, as the slide bends the move.
      EXPECT_GT(player.position().x, 2.5f);
      EXPECT_LE(player.position().x, 3.0f + 1e-4f);
      EXPECT_NEAR(player.position().y, 1.0f + c.stepHeight, 0.02f);
    } else {
      EXPECT_NEAR(player.position().x, 1.5f, 0.02f);
      EXPECT_NEAR(player.position().y, 1.0f, 0.02f);
    }
    EXPECT_TRUE(mover.isGrounded());
  }
}

TEST(PhysicsTriggers, ATriggerOnAFallingBodyFollowsItAndReportsToTheBody) {
  World w;
  GameObject& floor = w.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  floor.add<TriggerLog>();
  GameObject& crate = w.box("Crate", {0, 3, 0}, {1, 1, 1});
  crate.add<Rigidbody>();
  crate.add<TriggerLog>();
  GameObject& sensor = w.object("Sensor", {0, -0.6f, 0}, &crate);  // pokes 0.4 below the crate
  auto& s = sensor.add<SphereCollider>();
  s.radius = 0.3f;
  s.isTrigger = true;
  sensor.add<TriggerLog>();
  w.start();
  // The sensor's bottom reaches the floor after falling 2.1 m: about 0.65 s.
  w.frames(30);
  EXPECT_EQ(reports, Lines{});
  w.frames(10);
  ASSERT_GE(reports.size(), 3u);
  const std::string frame = reports[0].substr(0, reports[0].find(' '));
  EXPECT_GE(std::stoi(frame), 31);
  EXPECT_LE(std::stoi(frame), 34);
  EXPECT_EQ(Lines(reports.begin(), reports.begin() + 3),
            (Lines{frame + " Sensor enter Floor", frame + " Floor enter Sensor", frame + " Crate enter Floor"}));
}

TEST(PhysicsTriggers, TearingDownBodiesAndScenesMidOverlap) {
  World w;
  GameObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4}, true);
  zone.add<TriggerLog>();
  GameObject& cart = w.object("Cart", {0, 0, 0});
  kinematicBody(cart);
  for (int i = 0; i < 3; ++i) w.object("Wheel", {static_cast<float>(i) - 1.0f, 0, 0}, &cart).add<SphereCollider>().radius = 0.3f;
  GameObject& player = w.object("Player", {0, 0, 1.5f});
  player.add<CharacterController>();
  w.start();
  w.frames(2);
  EXPECT_EQ(reports.size(), 12u);  // three wheels and the player: enter and stay, then stay
  reports.clear();
  w.rt.destroy(cart);
  w.rt.frame();  // the cart still stays during this frame's step
  reports.clear();
  w.frames(2);
  EXPECT_EQ(reports, (Lines{"3 Zone stay Player", "4 Zone stay Player"}));
  // A new scene: every volume of the old one leaves without a report.
  reports.clear();
  auto scene = std::make_unique<Scene>("next", 0);
  scene->createObject("Empty");
  w.rt.startScene(std::move(scene));
  w.frames(2);
  EXPECT_EQ(reports, Lines{});
}

TEST(PhysicsBodies, FrozenRotationKeepsATiltedBoxTilted) {
  for (bool freeze : {true, false}) {
    SCOPED_TRACE(freeze);
    World w;
    w.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& box = w.box("Box", {0, 2, 0}, {1, 1, 1});
    const glm::quat tilt = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    box.setRotation(tilt);
    box.add<Rigidbody>().freezeRotation(freeze);
    w.start();
    w.frames(150);
    const float turned = 1.0f - std::fabs(glm::dot(box.rotation(), tilt));
    if (freeze) EXPECT_LT(turned, 1e-6f);
    else EXPECT_GT(turned, 1e-3f);  // it tipped over onto a face
  }
}

TEST(PhysicsBodies, ExcludedVolumesDoNotCollide) {
  World w;
  GameObject& floor = w.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject& ghost = w.box("Ghost", {0, 2, 0}, {1, 1, 1});
  ghost.add<Rigidbody>();
  GameObject& crate = w.box("Crate", {3, 2, 0}, {1, 1, 1});
  crate.add<Rigidbody>();
  w.start();
  Physics::IgnoreCollision(*floor.get<BoxCollider>(), *ghost.get<BoxCollider>());
  w.frames(60);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
  EXPECT_LT(ghost.position().y, -2.0f);
}

TEST(PhysicsBodies, AVolumeMovedUnderABodyJoinsIt) {
  World w;
  GameObject& cart = w.object("Cart", {0, 0, 5});
  auto& rb = kinematicBody(cart);
  GameObject& crate = w.box("Crate", {0, 0, 5}, {1, 1, 1});
  w.start();
  w.rt.frame();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &crate);
  crate.setParent(&cart);
  w.rt.frame();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &cart);
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_EQ(hit.colliderObject, &crate);
  crate.setParent(nullptr);
  w.rt.frame();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &crate);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

// Standing volumes are brought up to date only when their transform or a parent's changes; every
// way of moving one reaches the world by the next step, and one that goes while marked is let go.
TEST(PhysicsQueries, MovedVolumesAreSeenAfterTheNextStep) {
  struct Case {
    const char* name;
    std::function<void(GameObject& wall, GameObject& room, GameObject& elsewhere)> move;
  };
  const std::vector<Case> cases = {
      {"its own position", [](GameObject& w, GameObject&, GameObject&) { w.setLocalPosition({0, 0, 8.5f}); }},
      {"its world position", [](GameObject& w, GameObject&, GameObject&) { w.setPosition({0, 0, 8.5f}); }},
      {"a parent's position", [](GameObject&, GameObject& r, GameObject&) { r.setLocalPosition({0, 0, 5}); }},
      {"a parent's turn", [](GameObject&, GameObject& r, GameObject&) {
         r.setLocalPosition({0, 0, 6});
         r.setLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));  // wall at 6 - 3.5
       }},
      {"a new parent", [](GameObject& w, GameObject&, GameObject& e) { w.setParent(&e, false); }},
      {"a translation", [](GameObject& w, GameObject&, GameObject&) { w.translate({0, 0, 5}); }},
  };
  const float expected[] = {8.0f, 8.0f, 8.0f, 2.0f, 11.0f, 8.0f};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    World w;
    GameObject& room = w.object("Room", {0, 0, 0});
    GameObject& elsewhere = w.object("Elsewhere", {0, 0, 8});
    GameObject& wall = w.object("Wall", {0, 0, 3.5f}, &room);  // near face at z = 3
    wall.add<BoxCollider>().size = {4, 4, 1};
    w.start();
    w.frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
    EXPECT_NEAR(hit.distance, 3.0f, 2e-3f);
    c.move(wall, room, elsewhere);
    w.frames(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
    EXPECT_NEAR(hit.distance, expected[i], 2e-3f);
  }

  // A volume destroyed in the frame it moved leaves nothing behind for the next step.
  World w;
  GameObject& wall = w.box("Wall", {0, 0, 3.5f}, {4, 4, 1});
  w.start();
  w.frames(1);
  wall.setLocalPosition({0, 0, 6});
  w.rt.destroy(wall);
  w.frames(2);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
}
