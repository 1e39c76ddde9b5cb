/*
 * Builds a navigation mesh from a scene's static colliders with Recast and walks agents over it
 * with Detour's crowd. Build turns collider boxes into polygons and sets up a NavWorld; agents
 * then join the crowd and keep their slot in it. Requests such as SetDestination or Stop only set
 * flags on the agent, which the next stepCrowd hands to the crowd before it moves the agents and
 * lets afterCrowdStep copy the results back to their objects. Doorways are polygons with area ids
 * of their own, whose walk flag is switched without a new build. A rebuild takes every agent off
 * the crowd, and they join again on their own next physics step.
 */
#include "host/fps/navigation.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "host/core/names.hpp"
#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"
#include "host/platform/physics.hpp"

namespace dread {

namespace {

// The query filter includes only polygons with this flag, so clearing it on a polygon shuts that
// polygon for path searches, raycasts and nearest-point lookups alike.
constexpr unsigned short kWalk = 1;     // polygon flag: may be walked
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 64;
constexpr int kFirstDoorArea = 1;       // doorways take place ids 1..62; the open floor is 63
constexpr int kLastDoorArea = RC_WALKABLE_AREA - 1;
// Both limits count grid cells, width times depth: above the first the regions are built the
// quicker way, above the second the cells themselves are made larger.
constexpr int64_t kWatershedCells = 500 * 500;
constexpr int64_t kMaxCells = 1000 * 1000;

// Recast's log goes nowhere: a failed build step is reported by its result.
class QuietContext : public rcContext {
 public:
  QuietContext() : rcContext(false) {}
};

// Frees a Recast object on every way out of Build, early returns included. It must not be copied,
// since both copies would free the same pointer.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  ~Owned() {
    if (p) Free(p);
  }
};

// An object counts as below itself, so a door part's own colliders are matched along with those of
// its descendants.
bool below(const GameObject& o, const GameObject& root) {
  for (const GameObject* g = &o; g; g = g->parent())
    if (g == &root) return true;
  return false;
}

// The corners of a volume's box in the world: a box exactly, a sphere or a
// capsule by the box around it.
void boxOf(const Collider& c, glm::vec3 corner[8]) {
  // The half-unit default stays for a collider of another kind, which is then treated as a unit
  // cube about its centre.
  glm::vec3 half{0.5f};
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) half = b->size * 0.5f;
  else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) half = glm::vec3(s->radius);
  else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
    half = glm::vec3(k->radius);
    // The height includes the round ends, so a capsule of radius 0.5 and height 2 along y gives
    // half sizes 0.5, 1, 0.5. A height below twice the radius falls back to a sphere's box.
    half[std::clamp(k->direction, 0, 2)] = std::max(k->radius, k->height * 0.5f);
  }
  const glm::mat4 m = c.gameObject().localToWorld();
  for (int i = 0; i < 8; ++i) {
    // Bit 0 of the index picks the x side, bit 1 the y side and bit 2 the z side, so corner 5 is
    // +x, -y, +z. The face table in Build relies on this numbering.
    const glm::vec3 local = c.center + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    corner[i] = glm::vec3(m * glm::vec4(local, 1.0f));
  }
}

// Yaw about the up axis, in radians, measured from +z: (0,0,1) gives 0 and (1,0,0) gives a quarter
// turn. The argument order is x before z for that reason.
float yawTowards(glm::vec3 v) { return std::atan2(v.x, v.z); }

}  // namespace

// The Recast and Detour objects of one surface.
struct NavWorld {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  float reach[3] = {2.0f, 4.0f, 2.0f};
  // Holds polygon references of this mesh only, so the lists live and die with it.
  std::vector<std::vector<dtPolyRef>> doorPolys;  // by doorway place id
  // Scratch for path measures, so that steps do not allocate.
  dtPolyRef path[kMaxPathPolys];
  float corners[kMaxCorners * 3];

  NavWorld() { filter.setIncludeFlags(kWalk); }
  // The crowd and the query both point into the mesh, so the mesh goes last.
  ~NavWorld() {
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
  }
  // Finds the closest walkable polygon within a box of half-sizes ext around p. Detour reports
  // success even when the box holds no polygon, leaving ref at 0, so the status and the reference
  // are both tested.
  bool nearest(glm::vec3 p, const float* ext, dtPolyRef& ref, glm::vec3& out) const {
    ref = 0;
    float got[3];
    if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, got)) || !ref) return false;
    out = {got[0], got[1], got[2]};
    return true;
  }
  // Corners (end included) of the straight path along `polys`; their length from `from`.
  int straight(glm::vec3 from, glm::vec3 to, const dtPolyRef* polys, int n, float& length) {
    int count = 0;
    length = 0.0f;
    if (n <= 0) return 0;
    query->findStraightPath(&from.x, &to.x, polys, n, corners, nullptr, nullptr, &count, kMaxCorners);
    glm::vec3 prev = from;
    int out = 0;
    for (int i = 0; i < count; ++i) {
      const glm::vec3 c{corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]};
      if (i == 0 && glm::length(c - from) < 1e-3f) continue;  // the start itself
      length += glm::length(c - prev);
      prev = c;
      ++out;
    }
    return out;
  }
};

// ---- the surface ------------------------------------------------------------

namespace {
Ref<NavMeshSurface>& cachedSurface() {
  static Ref<NavMeshSurface> s;
  return s;
}
}  // namespace

NavMeshSurface::NavMeshSurface() = default;
// Copies the build settings only. The mesh, the crowd slots and the doorway list belong to the
// original, whose agents and obstacles point to it, so a copy starts unbuilt and makes its own.
NavMeshSurface::NavMeshSurface(const NavMeshSurface& o)
    : Behaviour(o),
      agentRadius(o.agentRadius),
      agentHeight(o.agentHeight),
      agentClimb(o.agentClimb),
      agentSlope(o.agentSlope),
      cellSize(o.cellSize),
      cellHeight(o.cellHeight),
      maxAgents(o.maxAgents),
      layerMask(o.layerMask) {}
NavMeshSurface::~NavMeshSurface() {
  // Clearing the slots keeps an agent that outlives the surface from using an index into a crowd
  // that is gone.
  for (NavMeshAgent* a : members_)
    if (a) a->slot = -1;
}

// Returns the surface of the running scene, or null without a scene. The cached one is taken only
// if it belongs to this scene and is not about to be destroyed; otherwise the roots are searched.
// With make set, a live scene that has none gets a new object for it, so teardown code passes
// false.
NavMeshSurface* NavMeshSurface::current(bool make) {
  RunContext* run = RunContext::currentOrNull();
  Scene* scene = run ? run->scene() : nullptr;
  if (!scene) return nullptr;
  NavMeshSurface* c = cachedSurface().get();
  if (c && c->gameObject().scene() == scene && !c->gameObject().destroyRequested()) return c;
  for (auto& root : scene->roots()) {
    if (root->destroyRequested()) continue;
    if (auto* found = root->getInChildren<NavMeshSurface>(true)) {
      cachedSurface() = found;
      return found;
    }
  }
  if (!make || !scene->live()) return nullptr;
  GameObject& o = scene->createObject("NavMeshSurface");
  NavMeshSurface& made = o.add<NavMeshSurface>();
  cachedSurface() = &made;
  return &made;
}

void NavMeshSurface::start() {
  // An agent's start or join may have built the mesh already, depending on which runs first.
  if (!built_) Build();
}

void NavMeshSurface::onDisable() {
  for (NavMeshAgent* a : members_)
    if (a) leave(*a);
}

bool NavMeshSurface::walkable() const { return nav_ && nav_->mesh && polygons > 0; }

bool NavMeshSurface::Build() {
  // Agents leave while the old crowd still exists, because leave removes them from it. With their
  // slot back at -1 they join the new crowd from their own fixedUpdate.
  for (NavMeshAgent* a : members_)
    if (a) leave(*a);
  members_.clear();
  nav_.reset();
  polygons = 0;
  // Set before the outcome is known, so a failed build is not tried again by join on every physics
  // step. Only another call of Build does that.
  built_ = true;
  Scene* scene = gameObject().scene();
  if (!scene) return false;

  // The static solid volumes, as triangles of their boxes.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<GameObject*> stack;
  // Roots and children are pushed in reverse so that they come off the stack in scene order, which
  // keeps the triangle order the same from build to build.
  for (auto it = scene->roots().rbegin(); it != scene->roots().rend(); ++it) stack.push_back(it->get());
  std::vector<const GameObject*> doorParts;
  for (NavMeshObstacle* d : doorways_) doorParts.push_back(&d->doorObject());
  // Two triangles for each side of the box, wound so that their normals point outwards. Recast
  // judges slope by the upward part of the normal, so a top face wound the other way would not
  // count as floor.
  static constexpr int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                        {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Skipping here, before the children are pushed, drops the whole branch of an inactive or
    // dying object. The layer test below comes after the push, so children on an accepted layer
    // still count when their parent's layer is masked out.
    if (!o->activeSelf() || o->destroyRequested()) continue;
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    if (!(layerMask & (1 << o->layer()))) continue;
    bool door = false;
    // Door parts are left out, or a door that is closed during the build would cut a lasting hole
    // where its switchable polygons belong.
    for (const GameObject* d : doorParts) door = door || below(*o, *d);
    if (door) continue;
    for (auto& comp : o->components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      // Triggers do not block and bodies move, so neither belongs in a mesh that is built once.
      if (!c || !c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
      glm::vec3 corner[8];
      boxOf(*c, corner);
      // Indices are counted in vertices while verts holds three floats for each, hence the
      // division.
      const int base = static_cast<int>(verts.size() / 3);
      for (auto& v : corner) verts.insert(verts.end(), {v.x, v.y, v.z});
      for (auto& f : kFaces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
    }
  }
  auto nothing = [&](const char* why) {
    if (!warned_)
      RunContext::current().warn("NavMeshSurface on " + gameObject().path() + ": " + why + "; its agents stand");
    warned_ = true;
    return false;
  };
  if (tris.empty()) return nothing("no static solid volume to walk on");

  const int nv = static_cast<int>(verts.size() / 3);
  const int nt = static_cast<int>(tris.size() / 3);
  rcConfig cfg{};
  cfg.cs = std::max(0.02f, cellSize);
  cfg.ch = std::max(0.02f, cellHeight);
  cfg.walkableSlopeAngle = std::clamp(agentSlope, 0.0f, 89.0f);
  // Sizes become whole cells and are rounded against the agent: height and radius up, climb down.
  // With cells 0.25 high, a height of 1.8 needs 8 cells and a climb of 0.4 allows 1. Recast asks
  // for a walkable height of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(agentClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(agentRadius / cfg.cs)));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes are in cells, not units: islands under 64 cells are dropped and regions under 400
  // are merged into a neighbour where possible. Both therefore cover more ground when the cells
  // get coarser.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  // A level larger than the grid allows is built at coarser cells, so that no
  // build takes seconds; the agent's sizes keep their metres.
  const float spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
  if (spanX * spanZ / (cfg.cs * cfg.cs) > static_cast<float>(kMaxCells)) {
    // Picks the cell size at which the area comes to kMaxCells. A level of 400 by 900 at 0.3 would
    // need 4 million cells, so cells of 0.6 are used. The values counted in cells sideways are
    // worked out again below, while the vertical ones stay as they are.
    cfg.cs = std::sqrt(spanX * spanZ / static_cast<float>(kMaxCells));
    cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(agentRadius / cfg.cs)));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.detailSampleDist = cfg.cs * 6.0f;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  QuietContext ctx;
  Owned<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
  if (!rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return nothing("the level is too large to build a navigation mesh of");
  // Starts at 0, the unwalkable area, because the marking call only sets the triangles that are
  // flat enough and leaves the others untouched.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
  rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid.p, cfg.walkableClimb);
  // The order matters: this first makes low obstacles such as kerbs walkable when they are within
  // climbing height of walkable ground, and the next two filters then take away ledges and places
  // without headroom, among them spans just added.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);
  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p))
    return nothing("nothing walkable");
  // Shrinks the floor by the agent's radius so that its centre can go anywhere on the mesh. It
  // runs before the doorways are marked, since marking only relabels cells that are still
  // walkable.
  rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p);

  // Doorways become places of their own, so that they can be switched.
  NavWorld* w = new NavWorld();
  // nav_ owns the world from here and w is only a shorthand. After a nav_.reset() w dangles, so
  // the failure branches below return at once.
  nav_.reset(w);
  w->doorPolys.assign(kLastDoorArea + 1, {});
  int nextArea = kFirstDoorArea;
  for (NavMeshObstacle* d : doorways_) {
    // Area 0 means that the doorway has no polygons to switch; switchDoorways skips it.
    d->area = 0;
    if (nextArea > kLastDoorArea) {
      RunContext::current().warn("NavMeshObstacle on " + d->gameObject().path() + ": more doorways than a surface can switch; it stays open");
      continue;
    }
    const glm::mat4 m = d->gameObject().localToWorld();
    const glm::vec3 h = d->size * 0.5f;
    float poly[12];
    float lo = INFINITY, hi = -INFINITY;
    // The corners must run round the rectangle in order, as the marking takes them for a convex
    // outline seen from above. Its height range is passed separately as lo and hi.
    const glm::vec3 local[4] = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
    for (int i = 0; i < 4; ++i) {
      const glm::vec3 p = glm::vec3(m * glm::vec4(d->center + local[i], 1.0f));
      poly[i * 3] = p.x;
      poly[i * 3 + 1] = p.y;
      poly[i * 3 + 2] = p.z;
    }
    // Both ends go through the object's transform and are then sorted, so a doorway turned upside
    // down still gives lo below hi.
    for (float dy : {-h.y, h.y}) {
      const float y = glm::vec3(m * glm::vec4(d->center + glm::vec3(0, dy, 0), 1.0f)).y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    d->area = nextArea++;
    // The range reaches down by agentClimb to catch a floor slightly under the box: with a box
    // from 0 to 2 and a climb of 0.4, floor between -0.4 and 2 is marked.
    rcMarkConvexPolyArea(&ctx, poly, 4, lo - agentClimb, hi, static_cast<unsigned char>(d->area), *chf.p);
  }
  // Watershed regions give the better polygons; on a very large grid their
  // distance field costs seconds, and sweeping in rows (monotone) is used instead.
  if (static_cast<int64_t>(cfg.width) * cfg.height <= kWatershedCells) {
    rcBuildDistanceField(&ctx, *chf.p);
    rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  } else {
    rcBuildRegionsMonotone(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  }
  Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
  rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p);
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
  // A build can succeed and still yield no polygons, so the count is tested too. Dropping nav_
  // makes walkable() false, and joins and queries then do nothing.
  if (!rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p) || pmesh.p->npolys == 0) {
    nav_.reset();
    return nothing("nothing walkable");
  }
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
  rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh.p);
  // Doorway polygons get the flag as well, since their area is not the null one; the closed ones
  // lose it at the end of Build.
  for (int i = 0; i < pmesh.p->npolys; ++i) pmesh.p->flags[i] = pmesh.p->areas[i] != RC_NULL_AREA ? kWalk : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh.p->verts;
  params.vertCount = pmesh.p->nverts;
  params.polys = pmesh.p->polys;
  params.polyAreas = pmesh.p->areas;
  params.polyFlags = pmesh.p->flags;
  params.polyCount = pmesh.p->npolys;
  params.nvp = pmesh.p->nvp;
  params.detailMeshes = dmesh.p->meshes;
  params.detailVerts = dmesh.p->verts;
  params.detailVertsCount = dmesh.p->nverts;
  params.detailTris = dmesh.p->tris;
  params.detailTriCount = dmesh.p->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = agentHeight;
  params.walkableRadius = agentRadius;
  params.walkableClimb = agentClimb;
  rcVcopy(params.bmin, pmesh.p->bmin);
  rcVcopy(params.bmax, pmesh.p->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    nav_.reset();
    return nothing("too many polygons for one navigation mesh");
  }
  w->mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh takes over the buffer, but only if init succeeds; on failure
  // it is still ours to free.
  if (dtStatusFailed(w->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    nav_.reset();
    return nothing("the navigation mesh could not be made");
  }
  w->query = dtAllocNavMeshQuery();
  w->query->init(w->mesh, 2048);
  w->crowd = dtAllocCrowd();
  // The crowd and the mesh must exist before this filter copy, which makes agents obey the same
  // walk flag as the queries.
  w->crowd->init(std::max(1, static_cast<int>(maxAgents)), std::max(agentRadius, 0.1f) * 2.0f, w->mesh);
  *w->crowd->getEditableFilter(0) = w->filter;
  dtObstacleAvoidanceParams avoid = *w->crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 1;
  w->crowd->setObstacleAvoidanceParams(0, &avoid);
  // One entry for each crowd slot, sized exactly as the crowd was, because a slot number from
  // addAgent is used directly as an index here.
  members_.assign(static_cast<size_t>(std::max(1, static_cast<int>(maxAgents))), nullptr);
  polygons = pmesh.p->npolys;

  // Each doorway's polygons, to switch them.
  const dtNavMesh& cm = *w->mesh;
  const dtMeshTile* tile = cm.getTile(0);
  if (tile && tile->header)
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const unsigned char a = tile->polys[i].getArea();
      // A polygon reference is the tile's base combined with the polygon's index. The whole mesh
      // is a single tile, so tile 0 covers it.
      if (a >= kFirstDoorArea && a <= kLastDoorArea) w->doorPolys[a].push_back(cm.getPolyRefBase(tile) | static_cast<dtPolyRef>(i));
    }
  for (NavMeshObstacle* d : doorways_) {
    // Records the state the flags are set to, so that switchDoorways later acts only on changes.
    d->closed = d->closedNow();
    if (d->area > 0)
      for (dtPolyRef ref : w->doorPolys[static_cast<size_t>(d->area)]) w->mesh->setPolyFlags(ref, d->closed ? 0 : kWalk);
  }
  return true;
}

// Puts an agent on the mesh point nearest to it and gives it a crowd slot. When no polygon lies
// within reach it returns with the slot still -1, and the agent's fixedUpdate tries again on the
// next step.
void NavMeshSurface::join(NavMeshAgent& a) {
  if (!built_) Build();
  if (a.slot >= 0 || !walkable()) return;
  NavWorld& w = *nav_;
  glm::vec3 at;
  dtPolyRef ref;
  if (!w.nearest(a.gameObject().position(), w.reach, ref, at)) return;
  dtCrowdAgentParams p{};
  p.radius = a.radius > 0.0f ? a.radius : agentRadius;
  p.height = agentHeight;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  p.collisionQueryRange = p.radius * 8.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  const int idx = w.crowd->addAgent(&at.x, &p);
  if (idx < 0) {
    RunContext::current().warn("NavMeshAgent on " + a.gameObject().path() + ": the surface's crowd is full (maxAgents " +
                               std::to_string(maxAgents) + "); it stands");
    return;
  }
  a.slot = idx;
  a.appliedSpeed = a.speed;
  a.avoiding = true;
  members_[static_cast<size_t>(idx)] = &a;
  a.onMesh = true;
  // The mesh lies slightly off the real floor because heights are rounded to cells. The lift keeps
  // the object's own height over the mesh, up to two cells: with cells of 0.2, an object 0.1 above
  // keeps 0.1 and one 1.0 above is brought down to 0.4.
  a.lift = std::clamp(a.gameObject().position().y - at.y, -cellHeight * 2.0f, cellHeight * 2.0f);
  a.placed = at + glm::vec3(0.0f, a.lift, 0.0f);
  a.gameObject().setPosition(a.placed);
  ++agents;
}

// A second call does nothing, because the slot is already -1, so disabling and then destroying an
// agent counts it out once.
void NavMeshSurface::leave(NavMeshAgent& a) {
  if (a.slot < 0) return;
  if (nav_ && nav_->crowd) nav_->crowd->removeAgent(a.slot);
  if (static_cast<size_t>(a.slot) < members_.size()) members_[static_cast<size_t>(a.slot)] = nullptr;
  a.slot = -1;
  a.onMesh = false;
  agents = std::max(0, agents - 1);
}

void NavMeshSurface::enlist(NavMeshObstacle& o) {
  // The list holds bare pointers without duplicates; an obstacle takes itself out when it is
  // disabled or destroyed.
  if (std::find(doorways_.begin(), doorways_.end(), &o) == doorways_.end()) doorways_.push_back(&o);
}
void NavMeshSurface::unlist(NavMeshObstacle& o) { std::erase(doorways_, &o); }

void NavMeshSurface::switchDoorways() {
  if (!walkable()) return;
  NavWorld& w = *nav_;
  bool changed = false;
  for (NavMeshObstacle* d : doorways_) {
    const bool closedNow = d->closedNow();
    if (closedNow == d->closed || d->area == 0) continue;
    d->closed = closedNow;
    changed = true;
    // Without the walk flag the polygons fail the filter, so new paths avoid the doorway. The mesh
    // itself is unchanged.
    for (dtPolyRef ref : w.doorPolys[static_cast<size_t>(d->area)]) w.mesh->setPolyFlags(ref, closedNow ? 0 : kWalk);
  }
  if (!changed) return;
  // Paths found before the change may cross a doorway that closed, or go round one that opened.
  for (NavMeshAgent* a : members_)
    if (a && a->hasPath && !a->isStopped) a->wantsTarget = true;
}

void NavMeshSurface::fixedUpdate() { stepCrowd(RunContext::current().time.fixedDeltaTime); }

// One step in fixed order: doorways, then for each agent its outside moves, parameters and target,
// then the crowd's update, then the results. Doing the doorways first lets this step's path
// requests see the new flags.
void NavMeshSurface::stepCrowd(float dt) {
  if (!walkable()) return;
  switchDoorways();
  NavWorld& w = *nav_;
  for (NavMeshAgent* a : members_) {
    if (!a) continue;
    dtCrowdAgent* ag = w.crowd->getEditableAgent(a->slot);
    // Moved by code since the last step: taken where it was put.
    if (glm::length(a->gameObject().position() - a->placed) > 1e-3f) {
      glm::vec3 at;
      dtPolyRef ref;
      if (w.nearest(a->gameObject().position(), w.reach, ref, at)) {
        // Copied by value, because ag points into the slot that the next line gives up.
        const dtCrowdAgentParams p = ag->params;
        w.crowd->removeAgent(a->slot);
        // Detour hands out the first free slot, which cannot lie beyond the one just freed, so
        // this loop does not meet the agent a second time.
        const int idx = w.crowd->addAgent(&at.x, &p);
        members_[static_cast<size_t>(a->slot)] = nullptr;
        a->slot = idx;
        if (idx < 0) {
          a->onMesh = false;
          agents = std::max(0, agents - 1);
          continue;
        }
        members_[static_cast<size_t>(idx)] = a;
        ag = w.crowd->getEditableAgent(idx);
        a->lift = std::clamp(a->gameObject().position().y - at.y, -cellHeight * 2.0f, cellHeight * 2.0f);
        a->placed = at + glm::vec3(0.0f, a->lift, 0.0f);
        a->gameObject().setPosition(a->placed);
        // The new crowd entry knows no target, so the destination is requested again below.
        if (a->hasPath) a->wantsTarget = true;
      }
    }
    // Close to its goal an agent stops steering round edges, or a goal at an
    // edge of the mesh (the nearest point to one off it) would stay out of reach.
    const bool avoid = !a->hasPath || a->pathPending || a->remainingDistance > ag->params.radius * 2.0f;
    if (a->appliedSpeed != a->speed || avoid != a->avoiding) {
      dtCrowdAgentParams p = ag->params;
      p.maxSpeed = a->speed;
      p.maxAcceleration = a->acceleration;
      if (avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      else p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
      w.crowd->updateAgentParameters(a->slot, &p);
      a->appliedSpeed = a->speed;
      a->avoiding = avoid;
    }
    if (a->wantsTarget) {
      a->wantsTarget = false;
      glm::vec3 at;
      dtPolyRef ref;
      if (!a->isStopped && a->hasPath && w.nearest(a->destination, w.reach, ref, at)) {
        // Only files the request. Detour searches for the path during its updates, possibly over
        // several steps, and pathPending stays set until afterCrowdStep sees the result.
        w.crowd->requestMoveTarget(a->slot, ref, &at.x);
        a->pathPending = true;
      } else {
        w.crowd->resetMoveTarget(a->slot);
        if (a->isStopped) {
          // A stop halts at once; it does not brake.
          dtVset(ag->vel, 0, 0, 0);
          // The crowd limits changes of velocity by the acceleration, so the present velocity has
          // to be cleared along with the wanted ones or the agent would slide on.
          dtVset(ag->nvel, 0, 0, 0);
          dtVset(ag->dvel, 0, 0, 0);
        }
      }
    }
  }
  w.crowd->update(dt, nullptr);
  // Results are read only after the update has moved the whole crowd.
  for (NavMeshAgent* a : members_)
    if (a) a->afterCrowdStep(w, dt);
}

bool NavMeshSurface::nearestPoint(glm::vec3 p, float reach, glm::vec3& out) const {
  if (!walkable()) return false;
  // Half-sizes, doubled upwards and downwards: a reach of 2 searches 2 units to each side and 4
  // units up and down.
  const float ext[3] = {reach, reach * 2.0f, reach};
  dtPolyRef ref;
  return nav_->nearest(p, ext, ref, out);
}

// Writes the corners after the start into out, at most maxCorners, and returns how many count. It
// returns 0 when either end is off the mesh. complete turns true only if the path reaches the
// polygon of the goal.
int NavMeshSurface::findPath(glm::vec3 from, glm::vec3 to, glm::vec3* out, int maxCorners, bool* complete) const {
  if (complete) *complete = false;
  if (!walkable()) return 0;
  NavWorld& w = *nav_;
  dtPolyRef a, b;
  glm::vec3 pa, pb;
  if (!w.nearest(from, w.reach, a, pa) || !w.nearest(to, w.reach, b, pb)) return 0;
  int n = 0;
  w.query->findPath(a, b, &pa.x, &pb.x, &w.filter, w.path, &n, kMaxPathPolys);
  if (n <= 0) return 0;
  glm::vec3 end = pb;
  // A path that stops short ends in another polygon than the goal's, so the end is moved to the
  // point of that last polygon closest to the goal.
  if (w.path[n - 1] != b) w.query->closestPointOnPoly(w.path[n - 1], &pb.x, &end.x, nullptr);
  else if (complete) *complete = true;
  float length;
  const int count = w.straight(pa, end, w.path, n, length);
  int k = 0;
  // straight leaves the start out of its count, though it still sits at corner 0, so the loop runs
  // one entry further and skips it.
  for (int i = 0; i < count + 1 && k < maxCorners; ++i) {
    const glm::vec3 c{w.corners[i * 3], w.corners[i * 3 + 1], w.corners[i * 3 + 2]};
    if (i == 0 && glm::length(c - pa) < 1e-3f) continue;
    out[k++] = c;
  }
  return std::min(k, count);
}

bool NavMeshSurface::clearWalk(glm::vec3 from, glm::vec3 to) const {
  if (!walkable()) return false;
  NavWorld& w = *nav_;
  dtPolyRef a;
  glm::vec3 pa;
  if (!w.nearest(from, w.reach, a, pa)) return false;
  // Detour gives the fraction of the way at which a wall was hit, and a huge value when there was
  // none: 0.4 means blocked, anything from 1 up means clear. Starting at 0 makes a failed call
  // read as blocked.
  float t = 0.0f;
  float normal[3];
  int n = 0;
  w.query->raycast(a, &pa.x, &to.x, &w.filter, &t, normal, w.path, &n, kMaxPathPolys);
  return t >= 1.0f;
}

DREAD_REGISTER(NavMeshSurface) {
  r.fields(DREAD_NAMED(Self, agentRadius).help("radius of the agent the mesh is built for, in units: the mesh keeps this far from walls"),
           DREAD_NAMED(Self, agentHeight).help("height of the agent the mesh is built for, in units: lower openings are not walkable"),
           DREAD_NAMED(Self, agentClimb).help("highest step the agent walks up, in units"),
           DREAD_NAMED(Self, agentSlope).help("steepest slope the agent walks, in degrees"),
           DREAD_NAMED(Self, cellSize).help("sideways resolution of the build, in units (coarser past a million cells)"),
           DREAD_NAMED(Self, cellHeight).help("height resolution of the build, in units"),
           DREAD_NAMED(Self, maxAgents).help("most agents that walk on the surface at once"),
           DREAD_NAMED(Self, layerMask).help("layer mask of the volumes the surface is built from"))
      .states(DREAD_NAMED(Self, polygons).help("number of polygons of the built mesh; 0 before the build or when nothing is walkable"),
              DREAD_NAMED(Self, agents).help("number of agents walking on the surface"))
      .op(DREAD_NAMED(Self, Rebuild));
}
DREAD_DESCRIBE(NavMeshSurface,
               "The scene's navigation mesh, built before the first frame from its static solid volumes for an agent of "
               "agentRadius, agentHeight, agentClimb and agentSlope; steps every agent together on each physics step.")

// ---- the agent ----------------------------------------------------------------

NavMeshAgent::~NavMeshAgent() {
  // Asks with false, so that destroying an agent does not create a surface.
  if (slot >= 0)
    if (NavMeshSurface* s = surface(false)) s->leave(*this);
}

NavMeshSurface* NavMeshAgent::surface(bool make) const { return NavMeshSurface::current(make); }

void NavMeshAgent::onEnable() { placed = gameObject().position(); }

// The scene's surface is built before the first frame, whether it is in the
// scene or made for the agents.
void NavMeshAgent::start() {
  if (NavMeshSurface* s = surface(true); s && !s->built()) s->Build();
}

void NavMeshAgent::onDisable() {
  if (NavMeshSurface* s = surface(false)) s->leave(*this);
  velocity = glm::vec3(0.0f);
}

// Joins the crowd on its first step (the surface is built by then).
void NavMeshAgent::fixedUpdate() {
  // Runs on every step until a slot is held, which also covers agents put off the crowd by a
  // rebuild.
  if (slot >= 0) return;
  if (NavMeshSurface* s = surface(true)) {
    s->join(*this);
    // A destination given before the agent had a slot is passed on now.
    if (slot >= 0 && hasPath) wantsTarget = true;
  }
}

void NavMeshAgent::SetDestination(glm::vec3 d) {
  NavMeshSurface* s = surface(true);
  glm::vec3 on = d;
  // The near search comes first and the wide one runs only if it fails: a point 10 units off the
  // mesh misses the first and is caught by the second. If both fail, the earlier destination stays
  // in force. Without a walkable mesh the point is kept as given and is looked up again in
  // stepCrowd.
  if (s && s->walkable() && !s->nearestPoint(d, 2.0f, on) && !s->nearestPoint(d, 50.0f, on)) {
    RunContext::current().warn("NavMeshAgent on " + gameObject().path() + ": no place on the navigation mesh near the destination");
    return;
  }
  destination = on;
  hasPath = true;
  pathPending = true;
  wantsTarget = true;
}

void NavMeshAgent::GoTo(GameObject* place) {
  if (!place) throw MissingReference{"GoTo (the place)"};
  // The position is read once, so a place that moves later is not followed.
  SetDestination(place->position());
}

void NavMeshAgent::Stop() {
  // hasPath and destination stay as they are, which is what lets Resume ask for the same goal
  // again.
  isStopped = true;
  wantsTarget = true;  // the crowd lets go of its target at the next step
  velocity = glm::vec3(0.0f);
}

void NavMeshAgent::Resume() {
  isStopped = false;
  if (hasPath) wantsTarget = true;
}

void NavMeshAgent::Warp(glm::vec3 p) {
  hasPath = false;
  pathPending = false;
  // With hasPath false, this makes the next step drop the crowd's old target. The new position
  // needs no flag, since stepCrowd notices that it differs from placed.
  wantsTarget = true;
  gameObject().setPosition(p);
}

// Called once, when a path becomes valid, so pathLength and pathCorners keep describing the path
// as it was found while afterCrowdStep goes on updating remainingDistance. It needs a valid slot
// and overwrites the world's shared corner array.
void NavMeshAgent::measurePath(NavWorld& w) {
  const dtCrowdAgent* ag = w.crowd->getAgent(slot);
  const glm::vec3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
  const float* tp = ag->corridor.getTarget();
  float length = 0.0f;
  pathCorners = w.straight(pos, {tp[0], tp[1], tp[2]}, ag->corridor.getPath(), ag->corridor.getPathCount(), length);
  pathLength = length;
  remainingDistance = length;
  pathPartial = ag->partial;
}

void NavMeshAgent::afterCrowdStep(NavWorld& w, float dt) {
  const dtCrowdAgent* ag = w.crowd->getAgent(slot);
  // The crowd works on the mesh surface; the lift puts the object back at its own height above it.
  const glm::vec3 pos{ag->npos[0], ag->npos[1] + lift, ag->npos[2]};
  velocity = {ag->vel[0], ag->vel[1], ag->vel[2]};
  if (pathPending && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    pathPending = false;
    measurePath(w);
  } else if (pathPending && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
    pathPending = false;
    hasPath = false;
    RunContext::current().warn("NavMeshAgent on " + gameObject().path() + ": no path to the destination");
  }
  if (hasPath && !pathPending && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    // What is left: along the corners the crowd steers by, then straight on from the last.
    float left = 0.0f;
    glm::vec3 prev = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
      const glm::vec3 c{ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]};
      left += glm::length(c - prev);
      prev = c;
    }
    const float* tp = ag->corridor.getTarget();
    // The crowd keeps only the next few corners. Without the end flag the last of them is not the
    // goal, so the rest is estimated as a straight line: 3 to the first corner, 4 to the second
    // and 5 from there give 12.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
      left += glm::length(glm::vec3(tp[0], tp[1], tp[2]) - prev);
    remainingDistance = left;
    // The crowd slows down into the goal; within a fraction of its radius it is there.
    const float arrive = std::max(stoppingDistance, ag->params.radius * 0.5f);
    pathPartial = ag->partial;
    // At the end of a path that stops short it waits there, still going.
    if (left <= arrive && !pathPartial) {
      hasPath = false;
      w.crowd->resetMoveTarget(slot);
      velocity = glm::vec3(0.0f);
    }
  }
  GameObject& o = gameObject();
  o.setPosition(pos);
  // Must equal the position just set, or the next step would take the agent's own walk for a move
  // by other code.
  placed = pos;
  glm::vec3 flatVel{velocity.x, 0.0f, velocity.z};
  // Slow drift, such as being nudged by others, does not turn the object, and an angularSpeed of 0
  // leaves its rotation alone.
  if (glm::length(flatVel) > 0.1f && angularSpeed > 0.0f) {
    const float want = yawTowards(flatVel);
    const glm::vec3 f = o.forward();
    const float have = yawTowards({f.x, 0.0f, f.z});
    // Brings the difference into half a turn either way: from -170 to 170 degrees is 340, which
    // becomes -20, the short way round.
    float turn = std::remainder(want - have, 2.0f * glm::pi<float>());
    // At 120 degrees a second and a step of 0.02 seconds, the turn is at most 2.4 degrees.
    const float most = glm::radians(angularSpeed) * dt;
    turn = std::clamp(turn, -most, most);
    // Built from yaw alone, so any pitch or roll of the object is lost while it walks.
    o.setRotation(glm::angleAxis(have + turn, glm::vec3(0, 1, 0)));
  }
}

DREAD_REGISTER(NavMeshAgent) {
  r.fields(DREAD_NAMED(Self, speed).help("top walking speed, in units a second"),
           DREAD_NAMED(Self, acceleration).help("how fast it reaches its speed, in units a second per second"),
           DREAD_NAMED(Self, angularSpeed).help("how fast the object turns towards its walk, in degrees a second"),
           DREAD_NAMED(Self, stoppingDistance).help("how near the destination it stops, in units"),
           DREAD_NAMED(Self, radius).help("its radius for steering round others, in units; 0: the surface's agentRadius"),
           DREAD_NAMED(Self, isStopped).help("it stands still, keeping its path, until Resume"))
      .states(DREAD_NAMED(Self, destination).help("where it goes, on the mesh"),
              DREAD_NAMED(Self, hasPath).help("it has a destination it has not reached yet"),
              DREAD_NAMED(Self, pathPending).help("its path is being looked for"),
              DREAD_NAMED(Self, pathPartial).help("its path ends short of the destination"),
              DREAD_NAMED(Self, remainingDistance).help("distance left along its path, in units"),
              DREAD_NAMED(Self, pathLength).help("length of its path as found from where it stood, in units"),
              DREAD_NAMED(Self, pathCorners).help("number of corners of its path as found, its end included"),
              DREAD_NAMED(Self, velocity).help("its walking velocity, in units a second"),
              DREAD_NAMED(Self, onMesh).help("it stands on the navigation mesh"))
      .op(DREAD_NAMED(Self, Stop))
      .op(DREAD_NAMED(Self, Resume))
      .op(DREAD_NAMED(Self, GoTo));
}
DREAD_DESCRIBE(NavMeshAgent,
               "Walks its object along the scene's navigation mesh to its destination at speed, round walls and other "
               "agents; stops within stoppingDistance.")

// ---- doorways -------------------------------------------------------------------

NavMeshObstacle::~NavMeshObstacle() {
  // enlistedIn_ is a bare pointer and its surface may be gone already. It is followed only while
  // it is still the scene's current surface; otherwise there is nothing to leave.
  if (enlistedIn_ && NavMeshSurface::current(false) == enlistedIn_) enlistedIn_->unlist(*this);
}

void NavMeshObstacle::onEnable() {
  // Doorways enlist while the scene loads, before the surface builds.
  if ((enlistedIn_ = NavMeshSurface::current(true))) enlistedIn_->enlist(*this);
}

void NavMeshObstacle::onDisable() {
  if (enlistedIn_ && NavMeshSurface::current(false) == enlistedIn_) enlistedIn_->unlist(*this);
  enlistedIn_ = nullptr;
}

namespace {
// Whether a solid volume at or below `o` has its centre inside the box.
bool partInside(const GameObject& o, const glm::mat4& toLocal, glm::vec3 center, glm::vec3 half) {
  if (!o.activeInHierarchy()) return false;
  for (auto& comp : o.components()) {
    auto* c = dynamic_cast<const Collider*>(comp.get());
    if (!c || !c->enabled() || c->isTrigger) continue;
    // The collider's centre goes to the world through its own object and then into the doorway's
    // space, so the door may hang anywhere in the scene and the doorway may be turned or scaled.
    const glm::vec3 mid = glm::vec3(o.localToWorld() * glm::vec4(c->center, 1.0f));
    const glm::vec3 l = glm::vec3(toLocal * glm::vec4(mid, 1.0f)) - center;
    if (std::abs(l.x) <= half.x && std::abs(l.y) <= half.y && std::abs(l.z) <= half.z) return true;
  }
  for (auto& ch : o.children())
    if (partInside(*ch, toLocal, center, half)) return true;
  return false;
}
}  // namespace

bool NavMeshObstacle::closedNow() const {
  // Only centres count, not overlap. For a box of size 1, 2, 0.4, a panel centred in it closes the
  // doorway; swung until its centre is 0.5 along z, it is past the half depth of 0.2 and the
  // doorway is open.
  return partInside(doorObject(), glm::inverse(gameObject().localToWorld()), center, size * 0.5f);
}

DREAD_REGISTER(NavMeshObstacle) {
  r.fields(DREAD_NAMED(Self, door).help("the moving part whose solid volumes close the doorway; its own object when empty"),
           DREAD_NAMED(Self, center).help("middle of the doorway's box, in its object's space"),
           DREAD_NAMED(Self, size).help("the doorway's box [width, height, depth], in its object's space"))
      .states(DREAD_NAMED(Self, closed).help("a solid volume of the door has its centre inside the box, so the doorway is not walkable"));
}
DREAD_DESCRIBE(NavMeshObstacle,
               "A doorway on the navigation mesh: its box is walkable while no solid volume of door has its centre "
               "inside it.")

}  // namespace dread
