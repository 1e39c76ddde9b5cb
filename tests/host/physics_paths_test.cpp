// The lean paths of the physics world (islands over the moving bodies only,
// trigger pairs from the pair phase) against Bullet's own (every object walked,
// a contact test from every mover and body): a busy scene must move and report
// the same, bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "host/platform/physics.hpp"
#include "host/runtime.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

using Lines = std::vector<std::string>;

Lines* journal = nullptr;

class Reports : public Behaviour {
 public:
  void onTriggerEnter(GameObject& o) override { note("enter", o); }
  void onTriggerStay(GameObject& o) override { note("stay", o); }
  void onTriggerExit(GameObject& o) override { note("leave", o); }
  void note(const char* kind, GameObject& o) {
    if (journal) journal->push_back(gameObject().name() + " " + kind + " " + o.name());
  }
};

std::string bits(glm::vec3 p, glm::quat q) {
  char text[256];
  std::snprintf(text, sizeof text, "%a %a %a / %a %a %a %a", p.x, p.y, p.z, q.w, q.x, q.y, q.z);
  return text;
}

struct Busy : test::World {
  explicit Busy(bool reference) : test::World([] {
    RunSettings s;
    s.frameTime = 0.02;
    s.fixedTime = 0.02f;
    return s;
  }()) {
    scene->physics().useReferencePaths(reference);
  }
  GameObject& object(const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject& o = scene->createObject(name, parent);
    o.setLocalPosition(at);
    return o;
  }
  GameObject& box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger) {
    GameObject& o = object(name, at);
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    o.add<Reports>();
    return o;
  }
};

// Crates stacked and toppling into zones, a crate carrying a sensor, a kinematic
// cart with wheels driven through zones, a thrown ball, the player walking a
// square; along the way a crate goes, a zone is switched off and on, a crate
// turns kinematic and a pair is excluded.
Lines busyRun(bool reference) {
  Lines out;
  journal = &out;
  Busy w(reference);
  w.box("Floor", {0, -0.5f, 0}, {60, 1, 60}, false);
  w.box("Wall", {6, 1.5f, 0}, {0.5f, 3, 12}, false);
  std::vector<GameObject*> zones;
  for (int i = 0; i < 12; ++i)
    zones.push_back(&w.box("Zone" + std::to_string(i),
                           {static_cast<float>(i % 4) * 2.5f - 4.0f, 0.8f, static_cast<float>(i / 4) * 2.5f - 2.5f},
                           {2.0f + 0.3f * static_cast<float>(i % 3), 1.6f, 2.0f}, true));
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 9; ++i) {
    // Three leaning columns of three: they collide with each other and fall over.
    GameObject& c = w.box("Crate" + std::to_string(i),
                          {static_cast<float>(i % 3) * 1.1f - 1.0f + 0.15f * static_cast<float>(i / 3), 0.5f + 1.02f * static_cast<float>(i / 3), 0.2f * static_cast<float>(i % 2)},
                          {1, 1, 1}, false);
    c.add<Rigidbody>();
    bodies.push_back(&c);
  }
  GameObject& carrier = w.box("Carrier", {-3, 4, 3}, {0.8f, 0.8f, 0.8f}, false);
  carrier.add<Rigidbody>();
  bodies.push_back(&carrier);
  GameObject& sensor = w.object("Sensor", {0, -0.6f, 0}, &carrier);
  auto& s = sensor.add<SphereCollider>();
  s.radius = 0.35f;
  s.isTrigger = true;
  sensor.add<Reports>();
  GameObject& cart = w.object("Cart", {-8, 0.4f, 0});
  cart.add<Rigidbody>().isKinematic = true;
  cart.add<Reports>();
  for (int i = 0; i < 2; ++i) w.object("Wheel", {static_cast<float>(i) - 0.5f, 0, 0}, &cart).add<SphereCollider>().radius = 0.3f;
  GameObject& ball = w.object("Ball", {-6, 1, 4});
  ball.add<SphereCollider>().radius = 0.25f;
  Rigidbody& thrown = ball.add<Rigidbody>();
  thrown.AddForce({4, 2, -3}, ForceMode::VelocityChange);
  ball.add<Reports>();
  bodies.push_back(&ball);
  GameObject& player = w.object("Player", {-5, 1, -4});
  CharacterController& mover = player.add<CharacterController>();
  player.add<Reports>();
  w.start();

  const glm::vec3 square[4] = {{0.12f, -0.02f, 0}, {0, -0.02f, 0.12f}, {-0.12f, -0.02f, 0}, {0, -0.02f, -0.12f}};
  for (int f = 0; f < 240; ++f) {
    mover.Move(square[(f / 60) % 4]);
    cart.setPosition({-8.0f + 0.08f * static_cast<float>(f), 0.4f, 0});
    if (f == 70) w.rt.destroy(*bodies[4]);
    if (f == 90) zones[5]->SetActive(false);
    if (f == 120) zones[5]->SetActive(true);
    if (f == 100) bodies[7]->get<Rigidbody>()->setKinematic(true);
    if (f == 110) Physics::IgnoreCollision(*zones[6]->get<BoxCollider>(), *bodies[8]->get<BoxCollider>());
    w.frame();
    out.push_back("frame " + std::to_string(f));
    for (GameObject* b : bodies)
      if (f < 70 || b != bodies[4]) out.push_back(b->name() + " " + bits(b->position(), b->rotation()));
    out.push_back("Player " + bits(player.position(), player.rotation()));
  }
  journal = nullptr;
  return out;
}

size_t count(const Lines& lines, const std::string& piece) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(piece) != std::string::npos;
  return n;
}

}  // namespace

TEST(PhysicsPaths, LeanPathsMoveAndReportExactlyAsBulletUnaided) {
  const Lines lean = busyRun(false);
  const Lines reference = busyRun(true);
  ASSERT_EQ(lean.size(), reference.size());
  for (size_t i = 0; i < lean.size(); ++i) ASSERT_EQ(lean[i], reference[i]) << "line " << i;
  // The run meets every kind of pair, so the comparison means something.
  EXPECT_GT(count(lean, "enter Player"), 3u);
  EXPECT_GT(count(lean, "leave Player"), 3u);
  EXPECT_GT(count(lean, "enter Crate"), 5u);
  EXPECT_GT(count(lean, "leave Crate"), 0u);
  EXPECT_GT(count(lean, "enter Wheel"), 3u);
  EXPECT_GT(count(lean, "leave Wheel"), 3u);
  EXPECT_GT(count(lean, "Sensor enter Floor"), 0u);
  EXPECT_GT(count(lean, "enter Ball"), 0u);
}
