// The physics world's debug drawing: every volume and mover with its role,
// where the world placed it and at the size it collides with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "host/platform/physics.hpp"
#include "tests/support/world.hpp"

using namespace dread;
using Role = DebugDraw::Role;

namespace {

// Records what the physics world draws for debugging, so that it can be compared with the scene
// that was loaded. Each test loads a scene from text, runs some frames, then hands the recorder to
// debugDraw, which calls back once per shape or line. The frames have to come first, because the
// drawing shows the state the world has reached by then. Shapes are afterwards looked up by centre
// or by role.
struct Recorder : DebugDraw {
  struct Shape {
    std::string kind;
    glm::vec3 center;
    glm::vec3 size;  // box: half extents; sphere: radius in x; capsule: radius, half height
    glm::vec3 axis{0.0f};
    Role role;
  };
  std::vector<Shape> shapes;
  std::vector<std::pair<glm::vec3, glm::vec3>> lines;
  void line(glm::vec3 a, glm::vec3 b, Role) override { lines.emplace_back(a, b); }
  // The rotation is dropped, so these tests can't notice a box drawn with the wrong turn.
  void box(glm::vec3 c, glm::quat, glm::vec3 h, Role r) override { shapes.push_back({"box", c, h, {}, r}); }
  void sphere(glm::vec3 c, float radius, Role r) override { shapes.push_back({"sphere", c, {radius, 0, 0}, {}, r}); }
  void capsule(glm::vec3 c, glm::vec3 axis, float radius, float half, Role r) override {
    shapes.push_back({"capsule", c, {radius, half, 0}, axis, r});
  }
  // Gives the first shape within a millimetre of the point, or null. The pointer leads into the
  // vector, so it is valid only until another shape is recorded.
  const Shape* near(glm::vec3 p) const {
    for (auto& s : shapes)
      if (glm::length(s.center - p) < 1e-3f) return &s;
    return nullptr;
  }
};

void expectNear(glm::vec3 a, glm::vec3 b, const char* what) {
  EXPECT_LT(glm::length(a - b), 1e-3f) << what << ": " << a.x << " " << a.y << " " << a.z;
}

TEST(PhysicsDebugDraw, EveryVolumeAndTheMoverWithTheirRolesAndSizes) {
  test::World w;
  w.load(R"(
objects:
  - name: Floor
    position: [0, -1, 0]
    scale: [10, 1, 10]
    components: [BoxCollider: {}]
  - name: Zone
    position: [5, 0, 0]
    components: [SphereCollider: {radius: 2, isTrigger: true}]
  - name: Crate
    position: [0, 3, 0]
    components: [Rigidbody: {isKinematic: true}, CapsuleCollider: {radius: 0.25, height: 2, direction: 0}]
  - name: Player
    position: [5, 0.5, 0]
    components: [CharacterController: {radius: 0.4, height: 2}]
  - name: Off
    active: false
    components: [BoxCollider: {}]
)");
  w.frames(3);  // past the first physics step
  Recorder r;
  w.live().physics().debugDraw(r);
  // Floor, Zone, Crate and Player give one shape each.
  ASSERT_EQ(r.shapes.size(), 4u);  // the inactive object's volume is not in the world

  const auto* floor = r.near({0, -1, 0});
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->kind, "box");
  EXPECT_EQ(floor->role, Role::Static);
  // An empty BoxCollider is a unit cube, so the scale [10, 1, 10] halves to 5, 0.5 and 5.
  expectNear(floor->size, {5, 0.5f, 5}, "floor half extents follow the scale");

  const auto* zone = r.near({5, 0, 0});
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->kind, "sphere");
  EXPECT_EQ(zone->role, Role::Trigger);
  EXPECT_FLOAT_EQ(zone->size.x, 2.0f);

  const auto* crate = r.near({0, 3, 0});
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->kind, "capsule");
  EXPECT_EQ(crate->role, Role::Kinematic);
  expectNear(crate->axis, {1, 0, 0}, "capsule along x");
  // The height of 2 includes both round caps: 2 - 2 * 0.25 = 1.5 of straight part, half of which
  // is 0.75.
  expectNear(crate->size, {0.25f, 0.75f, 0}, "radius and half of the straight part");

  // The mover is found by role, so its drawn centre is not checked against a fixed position here.
  const auto it = std::find_if(r.shapes.begin(), r.shapes.end(), [](auto& s) { return s.role == Role::Mover; });
  ASSERT_NE(it, r.shapes.end());
  EXPECT_EQ(it->kind, "capsule");
  expectNear(it->axis, {0, 1, 0}, "the mover stands upright");
  EXPECT_FLOAT_EQ(it->size.x, 0.4f);

  // The player stands in the zone: one overlap line from the trigger to the mover.
  ASSERT_EQ(r.lines.size(), 1u);
  // The zone's radius of 2 also reaches the floor, whose top is at y = -0.5, but a static volume
  // without a body gets no line.
  expectNear(r.lines[0].first, {5, 0, 0}, "line starts at the trigger");
  expectNear(r.lines[0].second, it->center, "line ends at the body inside");
}

TEST(PhysicsDebugDraw, FallingBodyIsDrawnWhereTheWorldMovedIt) {
  test::World w;
  w.load(R"(
objects:
  - name: Ball
    position: [0, 10, 0]
    components: [Rigidbody: {}, SphereCollider: {radius: 0.5}]
)");
  w.frames(30);
  Recorder r;
  w.live().physics().debugDraw(r);
  ASSERT_EQ(r.shapes.size(), 1u);
  EXPECT_EQ(r.shapes[0].role, Role::Body);
  // At 9.81 m/s² the first metre of fall takes about 0.45 s, which the 30 frames have to cover.
  EXPECT_LT(r.shapes[0].center.y, 9.0f);
  // The drawing and the object's own transform must agree after the fall, not just at the start.
  EXPECT_NEAR(r.shapes[0].center.y, w.at("Ball").position().y, 1e-3f);
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
