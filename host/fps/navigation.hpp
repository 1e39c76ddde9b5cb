#pragma once
// Navigation: a scene's walkable surface as a navigation mesh, the agents that
// walk on it and the doorways that switch what is walkable.
//
// NavMeshSurface  one per scene (a scene whose agents find none gets one with
//   the default settings, made at its root). Before the first frame it builds
//   the mesh with Recast from the scene's static solid volumes (volumes of no
//   rigid body, trigger volumes never, on the layers of `layerMask`) for an
//   agent of `agentRadius`, `agentHeight`, `agentClimb` and `agentSlope`. A
//   scene with nothing walkable logs one line and its agents stand. On every
//   physics step it first switches the doorways, then moves all agents
//   together through one DetourCrowd (paths from Detour, local avoidance).
// NavMeshAgent  walks its object to a destination on the mesh: a destination
//   off the mesh goes to the nearest point of it; the object is put on the
//   mesh where the crowd puts the agent and turned towards where it walks.
//   An object moved by code meanwhile is taken where it was put.
// NavMeshObstacle  a doorway: its box (`center`, `size`, in its object's
//   space) is cut out of the mesh at the build as a place of its own, and the
//   volumes below `door` (its own object when empty) are left out of the
//   build. The doorway is closed while the centre of an enabled solid volume
//   below `door` lies inside the box (a door that swings open takes its leaf
//   out); a closed doorway is not walkable, and agents whose path crossed it
//   look for another way (or wait at the nearest reachable place).
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"

namespace dread {

class NavMeshAgent;
class NavMeshObstacle;
struct NavWorld;

class NavMeshSurface : public Behaviour {
 public:
  NavMeshSurface();
  NavMeshSurface(const NavMeshSurface& o);
  ~NavMeshSurface() override;
  // The current scene's surface (the first one found); `make` gives a live
  // scene without one a surface with the default settings.
  static NavMeshSurface* current(bool make);

  void start() override;
  void fixedUpdate() override;
  void onDisable() override;

  // Builds the mesh now (again), from the volumes as they stand. False when
  // nothing is walkable (logged once per surface). Agents rejoin on their next step.
  bool Build();
  void Rebuild() { Build(); }
  bool built() const { return built_; }
  bool walkable() const;

  // The point of the mesh nearest to `p` within `reach` metres sideways (and
  // twice that up and down); false off the mesh or without one.
  bool nearestPoint(glm::vec3 p, float reach, glm::vec3& out) const;
  // A path along the mesh from `from` to `to` (each taken to its nearest
  // point): its corners, end included, start excluded, into `corners` (at
  // most `maxCorners`). Returns the number of corners; 0 without a path.
  // `complete` says whether it reaches `to`'s nearest point.
  int findPath(glm::vec3 from, glm::vec3 to, glm::vec3* corners, int maxCorners, bool* complete = nullptr) const;
  // Whether the straight walk from `from` to `to` along the mesh meets no edge.
  bool clearWalk(glm::vec3 from, glm::vec3 to) const;

  // Settings
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;   // highest step walked up
  float agentSlope = 45.0f;  // steepest slope walked, degrees
  float cellSize = 0.2f;     // sideways resolution of the build (coarser past a million cells)
  float cellHeight = 0.1f;
  int32_t maxAgents = 256;
  int32_t layerMask = ~0;  // layers of the volumes that make the surface
  // State
  int32_t polygons = 0;
  int32_t agents = 0;

  // Internal: agents and doorways join and leave here.
  void join(NavMeshAgent& a);
  void leave(NavMeshAgent& a);
  void enlist(NavMeshObstacle& o);
  void unlist(NavMeshObstacle& o);
  NavWorld* world() const { return nav_.get(); }

 private:
  void switchDoorways();
  void stepCrowd(float dt);
  std::unique_ptr<NavWorld> nav_;
  std::vector<NavMeshAgent*> members_;  // by crowd slot; null when free
  std::vector<NavMeshObstacle*> doorways_;
  bool built_ = false;
  bool warned_ = false;
};

class NavMeshAgent : public Behaviour {
 public:
  ~NavMeshAgent() override;
  void onEnable() override;
  void start() override;
  void onDisable() override;
  void fixedUpdate() override;

  void SetDestination(glm::vec3 d);
  // The destination at an object's place (for scene events and playtests).
  void GoTo(GameObject* place);
  void Stop();
  void Resume();
  // Puts the object at `p` (on the mesh) with no path.
  void Warp(glm::vec3 p);

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 360.0f;  // degrees a second the object turns towards its walk
  float stoppingDistance = 0.0f;
  float radius = 0.0f;  // 0: the surface's agent radius
  bool isStopped = false;
  // State
  glm::vec3 destination{0.0f};  // where it goes: on the mesh
  bool hasPath = false;         // a destination not reached yet
  bool pathPending = false;     // the path is being looked for
  bool pathPartial = false;     // the path ends short of the destination
  float remainingDistance = 0.0f;  // along the path
  float pathLength = 0.0f;         // of the path as found, from where the agent stood
  int32_t pathCorners = 0;         // of the path as found, its end included
  glm::vec3 velocity{0.0f};
  bool onMesh = false;

  // Internal, for the surface
  int slot = -1;
  glm::vec3 placed{0.0f};  // where the surface last put the object
  float lift = 0.0f;       // the object's height above the mesh where it joined (the mesh is coarse in height)
  float appliedSpeed = -1.0f;
  bool wantsTarget = false;  // a destination to hand to the crowd
  bool avoiding = true;      // steering round others and the mesh's edges (off close to the goal)
  void afterCrowdStep(NavWorld& w, float dt);
  void measurePath(NavWorld& w);

 private:
  NavMeshSurface* surface(bool make) const;
};

class NavMeshObstacle : public Behaviour {
 public:
  ~NavMeshObstacle() override;
  void onEnable() override;
  void onDisable() override;

  Ref<GameObject> door;  // the moving part; own object when empty
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f, 2.0f, 0.3f};
  // State
  bool closed = false;

  // Internal, for the surface
  bool closedNow() const;
  GameObject& doorObject() const { return door.isSet() && door.get() ? *door : gameObject(); }
  int area = 0;  // the build's place id for this doorway; 0 when not cut
 private:
  NavMeshSurface* enlistedIn_ = nullptr;
};

}  // namespace dread
