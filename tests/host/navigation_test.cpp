// Navigation and the enemy's senses: a scene with nothing to walk on, a
// destination off the mesh, what hides a target from the controller's eyes,
// and hearing a shot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fps/enemy_ai.hpp"
#include "host/fps/navigation.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/platform/physics.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

// Counts lines, not occurrences: a line holding the part twice still adds one, since each find
// gives a true or false that is summed as 1 or 0.
int countContaining(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

}  // namespace

// None of the three objects has a volume, so there is no floor to build a mesh from. Marker stands
// exactly where A is sent, yet a bare object gives nothing to walk on.
TEST(Navigation, NothingToWalkOnLogsOnceAndAgentsStand) {
  test::World w;
  w.load(R"(
objects:
  - {name: A, position: [1, 0, 2], components: [NavMeshAgent]}
  - {name: B, position: [3, 0, 2], components: [NavMeshAgent]}
  - {name: Marker, position: [1, 0, 9]}
)");
  w.frames(2);
  auto& a = w.get<NavMeshAgent>("A");
  a.SetDestination({1, 0, 9});
  w.get<NavMeshAgent>("B").SetDestination({3, 0, 9});
  w.frames(60);
  // Two agents are sent off and 62 frames pass, so a count of 1 rules out a warning per agent as
  // well as one per frame.
  EXPECT_EQ(countContaining(w.warnings(), "its agents stand"), 1);
  EXPECT_FALSE(a.onMesh);
  // Compared exactly, without a tolerance: an agent off the mesh may not be nudged or snapped at
  // all.
  EXPECT_EQ(w.at("A").position(), glm::vec3(1, 0, 2));
  EXPECT_EQ(w.at("B").position(), glm::vec3(3, 0, 2));
}

TEST(Navigation, ADestinationOffTheMeshGoesToItsNearestPoint) {
  test::World w;
  w.load(R"(
objects:
  - {name: Ground, position: [0, -0.5, 0], components: [BoxCollider: {size: [10, 1, 10]}]}
  - {name: Walker, components: [NavMeshAgent: {speed: 5}]}
)");
  w.frames(2);
  auto& a = w.get<NavMeshAgent>("Walker");
  a.SetDestination({0, 3, 50});  // far beyond the north edge, and above
  // The floor ends at z 5; the agent keeps its radius (0.4) from the edge.
  EXPECT_NEAR(a.destination.z, 4.6f, 0.25f);
  // No frame has run since SetDestination, so the call itself must have replaced {0, 3, 50}. The
  // height comes down from 3 to the floor's top: center -0.5 plus half of 1 is 0.
  EXPECT_NEAR(a.destination.x, 0.0f, 0.25f);
  EXPECT_NEAR(a.destination.y, 0.0f, 0.25f);
  w.frames(240);
  // The path must be dropped on arrival, not merely followed to its end; the message shows how far
  // the agent got if it is still walking.
  EXPECT_FALSE(a.hasPath) << a.remainingDistance << " left, at " << w.at("Walker").position().z;
  EXPECT_LT(glm::length(w.at("Walker").position() - a.destination), 0.3f);
  EXPECT_TRUE(w.warnings().empty());
}

TEST(EnemySenses, WhatHidesTheTargetFromItsEyes) {
  struct Row {
    const char* what;
    const char* between;  // a volume between the eyes and the target, or ""
    glm::vec3 target;
    bool sees;
  };
  // Eyes is unrotated at the origin and looks along +z. The target at {10, 0, 2} lies about 79
  // degrees off that line: outside a 90 degree cone, which reaches 45 to each side, but inside one
  // that took 90 as its half angle.
  const std::vector<Row> rows = {
      {"a clear line", "", {0, 0, 10}, true},
      {"a wall", "BoxCollider: {size: [4, 4, 0.5]}", {0, 0, 10}, false},
      {"a trigger volume", "BoxCollider: {size: [4, 4, 0.5], isTrigger: true}", {0, 0, 10}, true},
      {"behind it", "", {0, 0, -10}, false},
      {"outside the cone", "", {10, 0, 2}, false},
      {"beyond its sight", "", {0, 0, 40}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::World w;
    std::string yaml = R"(
objects:
  - {name: Eyes, components: [AI: {attacksPlayer: false, viewAngle: 90, viewDistance: 30}]}
  - {name: Target, position: [)" + std::to_string(row.target.x) + ", " + std::to_string(row.target.y) + ", " +
                       std::to_string(row.target.z) + "]}\n";
    // The volume stands halfway to the target at z 10 and spans y -0.5 to 3.5, so it covers the
    // whole line of sight. An empty text starts with its terminator, and the row then adds no
    // object.
    if (*row.between) yaml += "  - {name: Between, position: [0, 1.5, 5], components: [" + std::string(row.between) + "]}\n";
    w.load(yaml);
    w.frames(2);
    AI& ai = w.get<AI>("Eyes");
    EXPECT_EQ(ai.canSee(w.at("Target"), 1.5f), row.sees);
  }
}

// The glass has the size and place of the wall that blocks sight in the table above; only its
// layer differs. Layer 4 is bit 16, and 16 & 1 is 0.
TEST(EnemySenses, AWallOffItsSightMaskHidesNothing) {
  test::World w;
  w.load(R"(
objects:
  - {name: Eyes, components: [AI: {attacksPlayer: false, sightMask: 1}]}
  - {name: Glass, layer: 4, position: [0, 1.5, 5], components: [BoxCollider: {size: [4, 4, 0.5]}]}
  - {name: Target, position: [0, 0, 10]}
)");
  w.frames(2);
  EXPECT_TRUE(w.get<AI>("Eyes").canSee(w.at("Target"), 1.5f));
}

TEST(EnemySenses, AShotIsHeardWithinTheRadiusByOneWithSomeoneToTurnOn) {
  test::World w;
  w.load(R"(
objects:
  - {name: Ground, position: [0, -0.5, 0], components: [BoxCollider: {size: [60, 1, 60]}]}
  - {name: NPCs, components: [NPCRegistry]}
  - {name: Player, tag: Player, position: [0, 0.9, -20]}
  - {name: Near, position: [0, 0, 0], rotation: [0, 180, 0], components: [AI: {hearingRadius: 10, viewDistance: 5}, NavMeshAgent]}
  - {name: Far, position: [20, 0, 0], rotation: [0, 180, 0], components: [AI: {hearingRadius: 10, viewDistance: 5}, NavMeshAgent]}
  - {name: Calm, position: [-5, 0, 0], rotation: [0, 180, 0], components: [AI: {hearingRadius: 10, viewDistance: 5, attacksPlayer: false}, NavMeshAgent]}
)");
  w.frames(2);
  // Distances to the shot: Near about 6.2 and Calm about 8.0, both within 10, and Far about 20.9.
  // The player is at least 20 from all three, beyond their sight of 5, so only hearing can change
  // a state.
  NPCRegistry::find()->heard({0, 1.6f, -6});
  w.frames(2);
  EXPECT_EQ(w.get<AI>("Near").state, "investigate");
  EXPECT_EQ(w.get<AI>("Far").state, "patrol");
  // Calm is within earshot but does not attack the player, so it has no one to turn on and keeps
  // patrolling.
  EXPECT_EQ(w.get<AI>("Calm").state, "patrol");
  // The shot was fired at height 1.6; the place to investigate is the floor beneath it.
  EXPECT_LT(glm::length(w.get<NavMeshAgent>("Near").destination - glm::vec3(0, 0, -6)), 0.3f);
}

TEST(EnemySenses, APatrolGoesRoundItsWaypointsAndPassesOverAGoneOne) {
  test::World w;
  w.load(R"(
objects:
  - {name: Ground, position: [0, -0.5, 0], components: [BoxCollider: {size: [30, 1, 30]}]}
  - {name: A, position: [0, 0, 6]}
  - {name: B, position: [6, 0, 6]}
  - {name: C, position: [6, 0, 0]}
  - {name: Guard, components: [AI: {attacksPlayer: false, waypoints: [A, B, C]}, NavMeshAgent: {speed: 6}]}
)");
  AI& ai = w.get<AI>("Guard");
  std::vector<int> visited;
  // Stops at the fourth entry, which shows the wrap from C back to A. The frame limit makes a
  // stuck guard fail the comparison below instead of looping forever.
  for (int f = 0; f < 600 && visited.size() < 4; ++f) {
    w.frame();
    // Records the index only when it changes, so the many frames of one leg leave a single entry.
    if (visited.empty() || visited.back() != ai.waypointIndex) visited.push_back(ai.waypointIndex);
    if (f == 60) {
      EXPECT_EQ(ai.state, "patrol");
      EXPECT_TRUE(w.get<NavMeshAgent>("Guard").hasPath);
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0}));

  // B goes: the guard passes over it, with one warning.
  w.rt.destroy(w.at("B"));
  for (int f = 0; f < 600; ++f) w.frame();
  // Waypoints count from 0, so B, the second in the list, is named as 1. The guard was heading for
  // A when B went, and meets the gap only when B's turn comes.
  EXPECT_EQ(countContaining(w.warnings(), "waypoint 1 of waypoints"), 1);
  // The total is checked too, so passing over the gap may not raise a warning with any other
  // wording.
  EXPECT_EQ(w.warnings().size(), 1u);
}
