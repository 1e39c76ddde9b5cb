// The physics world on Bullet.
//
// Every volume (collider or character mover) is a Part. A solid collider that
// belongs to a rigid body is a child shape of that body's compound; every other
// part (static solids, all triggers, movers) is a collision object of its own
// that follows its object's transform. Triggers of a rigid body follow the body
// through their objects after each step.
//
// Trigger overlaps are found after the simulation. Triggers, movers and bodies
// also live in a broadphase of their own (the pair phase) that pairs each
// trigger only with the movers and bodies whose bounds meet it, and keeps those
// pairs from step to step; the exact test runs only for them, from the moving
// side as a contact test would. The simulation's broadphase is left alone, so
// the order in which Bullet meets its own pairs (and with it the bodies'
// motion) does not depend on the triggers. Triggers of bodies test themselves
// against the whole world (they meet standing volumes too). Pairs are kept in
// creation order; a step's new pairs are sorted by volume ids, which are handed
// out in join order, so reports never depend on addresses.
#include "host/platform/physics.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {

btVector3 toBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform toBt(glm::vec3 p, glm::quat q) { return btTransform(toBt(q), toBt(p)); }

// Broadphase groups: they decide only which pairs the simulation looks at.
// Triggers, queries and the mover's sweeps filter in their own callbacks.
enum : int {
  kGroupStatic = 1,
  kGroupTrigger = 2,
  kGroupDynamic = 4,
  kGroupKinematic = 8,
  kGroupMover = 16,
};
constexpr int maskOf(int group) {
  switch (group) {
    case kGroupDynamic: return kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupMover;
    case kGroupTrigger: return 0;
    default: return kGroupDynamic;
  }
}

// What a Bullet object's user pointer stands for.
enum : int { kTagPart = 1, kTagBody = 2 };

// Groups of the pair phase: a trigger meets movers and bodies, nothing else.
enum : int { kPairTrigger = 1, kPairMover = 2, kPairBody = 4 };
constexpr int pairMaskOf(int group) { return group == kPairTrigger ? kPairMover | kPairBody : kPairTrigger; }
constexpr float kPairSlack = 0.01f;  // bounds in the pair phase are this much larger, against rounding

constexpr float kMaxQueryLength = 1.0e5f;  // rays of "infinite" length
constexpr float kMoverGap = 0.002f;        // the mover stops this far from what it touches
constexpr float kBoxMargin = 0.02f;

uint64_t handleKey(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.gen; }

enum class ShapeKind : uint8_t { Box, Sphere, CapsuleX, CapsuleY, CapsuleZ };

struct ShapeDims {
  ShapeKind kind = ShapeKind::Box;
  glm::vec3 dims{0.0f};  // box: half extents; sphere: radius in x; capsule: radius in x, cylinder half height in y
  bool operator==(const ShapeDims&) const = default;
};

float absMax(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

ShapeDims capsuleDims(int axis, float radius, float height, glm::vec3 s) {
  ShapeDims d;
  float r, h;
  if (axis == 0) {
    d.kind = ShapeKind::CapsuleX;
    r = radius * absMax(s.y, s.z);
    h = height * std::fabs(s.x);
  } else if (axis == 2) {
    d.kind = ShapeKind::CapsuleZ;
    r = radius * absMax(s.x, s.y);
    h = height * std::fabs(s.z);
  } else {
    d.kind = ShapeKind::CapsuleY;
    r = radius * absMax(s.x, s.z);
    h = height * std::fabs(s.y);
  }
  r = std::max(r, 1e-4f);
  d.dims = {r, std::max(0.0f, h * 0.5f - r), 0.0f};
  return d;
}

// World pose of a point given in `o`'s local space, with `o`'s world rotation
// and lossy scale: one walk up the parents.
struct Pose {
  glm::vec3 pos{0.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};
Pose worldPose(const GameObject& o, glm::vec3 local) {
  Pose w;
  w.pos = local;
  for (const GameObject* g = &o; g; g = g->parent()) {
    w.pos = g->localPosition() + g->localRotation() * (g->localScale() * w.pos);
    w.rot = g->localRotation() * w.rot;
    w.scale = g->localScale() * w.scale;
  }
  return w;
}

// What a part's shape is made from; fixed when it joins.
enum class Source : uint8_t { Box, Sphere, Capsule, Other, Mover };

Source sourceOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return Source::Box;
  if (dynamic_cast<const SphereCollider*>(&c)) return Source::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return Source::Capsule;
  return Source::Other;
}

ShapeDims colliderDims(const Collider& c, Source src, glm::vec3 s) {
  ShapeDims d;
  if (src == Source::Box) {
    auto& b = static_cast<const BoxCollider&>(c);
    d.kind = ShapeKind::Box;
    d.dims = glm::max(glm::abs(b.size * s) * 0.5f, glm::vec3(1e-4f));
  } else if (src == Source::Sphere) {
    auto& sp = static_cast<const SphereCollider&>(c);
    d.kind = ShapeKind::Sphere;
    d.dims = {std::max(sp.radius * std::max(absMax(s.x, s.y), std::fabs(s.z)), 1e-4f), 0.0f, 0.0f};
  } else if (src == Source::Capsule) {
    auto& cp = static_cast<const CapsuleCollider&>(c);
    d = capsuleDims(cp.direction, cp.radius, cp.height, s);
  } else {
    d.kind = ShapeKind::Box;
    d.dims = glm::max(glm::abs(s) * 0.5f, glm::vec3(1e-4f));
  }
  return d;
}

std::unique_ptr<btConvexShape> makeShape(const ShapeDims& d) {
  switch (d.kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(toBt(d.dims));
      float smallest = std::min(d.dims.x, std::min(d.dims.y, d.dims.z));
      box->setMargin(std::min(kBoxMargin, smallest * 0.25f));
      return box;
    }
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(d.dims.x);
    case ShapeKind::CapsuleX: return std::make_unique<btCapsuleShapeX>(d.dims.x, 2.0f * d.dims.y);
    case ShapeKind::CapsuleZ: return std::make_unique<btCapsuleShapeZ>(d.dims.x, 2.0f * d.dims.y);
    case ShapeKind::CapsuleY: break;
  }
  return std::make_unique<btCapsuleShape>(d.dims.x, 2.0f * d.dims.y);
}

// Whether `p` (world) lies inside the shape placed at `t`.
bool shapeContains(const ShapeDims& d, const btTransform& t, glm::vec3 p) {
  glm::vec3 l = toGlm(t.invXform(toBt(p)));
  switch (d.kind) {
    case ShapeKind::Box:
      return std::fabs(l.x) <= d.dims.x && std::fabs(l.y) <= d.dims.y && std::fabs(l.z) <= d.dims.z;
    case ShapeKind::Sphere: return glm::dot(l, l) <= d.dims.x * d.dims.x;
    default: {
      int axis = d.kind == ShapeKind::CapsuleX ? 0 : d.kind == ShapeKind::CapsuleY ? 1 : 2;
      l[axis] -= std::clamp(l[axis], -d.dims.y, d.dims.y);
      return glm::dot(l, l) <= d.dims.x * d.dims.x;
    }
  }
}

// Trigger pair key -> index into the pair list. Open addressing in one array, so
// a new pair costs no allocation (a map node each, before); it grows, like the
// pair list, only past the most pairs a scene has had at once. Keys are never 0:
// volume ids start at 1.
class PairTable {
 public:
  static constexpr uint32_t kMissing = UINT32_MAX;
  explicit PairTable(size_t capacity = 64) { rehash(capacity * 2); }
  uint32_t find(uint64_t key) const {
    for (size_t i = home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return slots_[i].index;
      if (slots_[i].key == 0) return kMissing;
    }
  }
  void set(uint64_t key, uint32_t index) {
    if ((used_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
    size_t i = home(key);
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask_;
    if (slots_[i].key == 0) ++used_;
    slots_[i] = {key, index};
  }
  void erase(uint64_t key) {
    size_t i = home(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return;
      i = (i + 1) & mask_;
    }
    // Shift later entries of the run back, so that no probe stops early at the hole.
    for (size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_) {
      const size_t h = home(slots_[j].key);
      if (((j - h) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = {};
    --used_;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t index = 0;
  };
  size_t home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_; }
  void rehash(size_t want) {
    size_t n = 16;
    while (n < want) n *= 2;
    std::vector<Slot> old(n);
    old.swap(slots_);
    mask_ = n - 1;
    used_ = 0;
    for (const Slot& s : old)
      if (s.key != 0) set(s.key, s.index);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

}  // namespace

struct Body;

struct Part {
  PhysicsImpl* world = nullptr;
  uint32_t id = 0;
  Collider* collider = nullptr;         // one of these two
  CharacterController* mover = nullptr;
  GameObject* object = nullptr;
  const GameObject* parent = nullptr;  // the object's parent when it was placed
  Handle owner;  // the collider's or mover's handle (collision exclusion)
  Body* body = nullptr;  // the rigid body it belongs to (solid child or trigger of it)
  int child = -1;        // index in the body's compound (solid children only)
  bool trigger = false;
  Source source = Source::Other;
  ShapeDims dims;
  std::unique_ptr<btConvexShape> shape;
  std::unique_ptr<btCollisionObject> obj;  // own collision object (all but solid children)
  int group = 0;
  btBroadphaseProxy* pairProxy = nullptr;  // in the pair phase (triggers and movers with an object of their own)
  glm::vec3 pos{0.0f};  // last pose given to Bullet: world pose, or the pose in the body for children
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  size_t slot = 0;  // index in the world's part list

  btTransform worldTransform() const;
};

struct Body {
  PhysicsImpl* world = nullptr;
  Rigidbody* rb = nullptr;
  GameObject* object = nullptr;
  btCompoundShape compound{true, 4};
  btEmptyShape empty;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<Part*> solids;  // compound children, by child index
  int group = 0;
  bool inWorld = false;
  btBroadphaseProxy* pairProxy = nullptr;  // in the pair phase while it has volumes
  // Field values as last applied to Bullet.
  float mass = -1.0f;
  bool kinematic = false;
  bool gravity = true;
  bool freeze = false;
  float drag = -1.0f, angularDrag = -1.0f, dragStep = 0.0f;
  glm::vec3 pos{0.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  size_t slot = 0;
};

btTransform Part::worldTransform() const {
  if (obj) return obj->getWorldTransform();
  return body->rigid->getWorldTransform() * body->compound.getChildTransform(child);
}

// Bullet's island bookkeeping walks every collision object twice per step
// (tags, companion ids) to find the few bodies it simulates. This one walks
// only the moving rigid bodies, in the order they have in the world's object
// list, so the islands, their bodies and the solver's order come out exactly
// as Bullet's own would.
struct LeanIslands : btSimulationIslandManager {
  // The world's moving bodies by their index in its object list.
  const std::vector<btRigidBody*>* bodies = nullptr;
  bool lean = true;  // off: Bullet's own walk, for comparison
  void updateActivationState(btCollisionWorld* w, btDispatcher* d) override {
    if (!lean) return btSimulationIslandManager::updateActivationState(w, d);
    int index = 0;
    for (btRigidBody* b : *bodies) {
      if (!b->isStaticOrKinematicObject()) b->setIslandTag(index++);
      b->setCompanionId(-1);
      b->setHitFraction(1.0f);
    }
    initUnionFind(index);
    findUnions(d, w);
  }
  void storeIslandActivationState(btCollisionWorld* w) override {
    if (!lean) return btSimulationIslandManager::storeIslandActivationState(w);
    int index = 0;
    for (btRigidBody* b : *bodies) {
      if (!b->isStaticOrKinematicObject()) {
        b->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = b->getWorldArrayIndex();
        b->setCompanionId(-1);
        ++index;
      } else {
        b->setIslandTag(-1);
        b->setCompanionId(-2);
      }
    }
  }
};

// Bullet's world walks every collision object at every step. Standing volumes are kept asleep and
// have their bounds brought up to date when they are moved, so only the bodies it simulates are
// walked here, and a level's standing volumes cost nothing per step.
struct SimWorld : btDiscreteDynamicsWorld {
  SimWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c) {
    // Bullet frees its island manager with btAlignedFree, so the lean one is made the same way.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    islands = new (btAlignedAlloc(sizeof(LeanIslands), 16)) LeanIslands();
    islands->bodies = &ordered;
    m_islandManager = islands;
  }
  void updateAabbs() override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (b->isActive()) updateSingleAabb(b);
    }
  }
  void saveKinematicState(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject()) b->saveKinematicState(timeStep);
    }
  }
  void calculateSimulationIslands() override {
    if (stale) {
      // Any removal may move another object to a new index.
      ordered.clear();
      for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) ordered.push_back(m_nonStaticRigidBodies[i]);
      std::sort(ordered.begin(), ordered.end(),
                [](const btRigidBody* a, const btRigidBody* b) { return a->getWorldArrayIndex() < b->getWorldArrayIndex(); });
      stale = false;
    }
    btDiscreteDynamicsWorld::calculateSimulationIslands();
  }
  // The order list grows here, with the body, not in the next step's frame.
  void addRigidBody(btRigidBody* b) override {
    btDiscreteDynamicsWorld::addRigidBody(b);
    ordered.reserve(static_cast<size_t>(m_nonStaticRigidBodies.size()));
    stale = true;
  }
  void addRigidBody(btRigidBody* b, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
    ordered.reserve(static_cast<size_t>(m_nonStaticRigidBodies.size()));
    stale = true;
  }
  void removeRigidBody(btRigidBody* b) override {
    btDiscreteDynamicsWorld::removeRigidBody(b);
    stale = true;
  }
  void removeCollisionObject(btCollisionObject* o) override {
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    stale = true;
  }
  bool simulatesAnything() const { return m_nonStaticRigidBodies.size() > 0; }

  LeanIslands* islands = nullptr;
  std::vector<btRigidBody*> ordered;
  bool stale = true;
};

struct PhysicsImpl {
  PhysicsImpl();
  ~PhysicsImpl();

  // Membership
  void addCollider(Collider& c);
  void addMover(CharacterController& m);
  void removePart(Part& p);
  void addBody(Rigidbody& rb);
  // `dying`: the body's object is being torn down, so its volumes become
  // static without a look at the components around them.
  void removeBody(Body& b, bool dying = false);

  // Transforms and fields to Bullet.
  void sync();
  // Only what sits on or below an object moved since the last call: standing volumes cost nothing.
  void syncMoved(Scene& scene);
  void syncSubtree(GameObject& o);
  void syncPart(Part& p);
  void syncBody(Body& b);
  void applyBodyFields(Body& b, float step);

  void step(RunContext& rt, float dt);
  void findOverlaps();
  void report(RunContext& rt);

  void move(Part& p, CharacterController& cc, glm::vec3 delta);

  bool ignored(const Part& a, const Part& b) const;
  bool objectsIgnored(const btCollisionObject* a, const btCollisionObject* b) const;
  void setIgnore(Handle a, Handle b, bool ignore);
  Part* partOf(const btCollisionObject* o, int childIndex) const;

  // Part placement
  Body* nearestBody(const GameObject& o) const;
  void place(Part& p, bool findBody = true);
  void unplace(Part& p);
  void rebuildCompound(Body& b);
  void addObject(btCollisionObject& o, int group);
  void dropObject(Part& p);
  void reAdd(Part& p);

  // The pair phase: bounds of triggers, movers and bodies, set after they move.
  void trackPart(Part& p);
  void untrackPart(Part& p);
  void trackBody(Body& b);
  void untrackBody(Body& b);
  void pairPhaseOverlaps();
  void referenceOverlaps();
  bool reference = false;  // a contact test per mover and body, and Bullet's own islands

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SimWorld world{&dispatcher, &broadphase, &solver, &config};
  btDbvtBroadphase pairPhase;

  struct Filter : btOverlapFilterCallback {
    PhysicsImpl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
      if (impl->ignores.empty()) return true;
      return !impl->objectsIgnored(static_cast<const btCollisionObject*>(a->m_clientObject),
                                   static_cast<const btCollisionObject*>(b->m_clientObject));
    }
  } filter;

  std::vector<std::unique_ptr<Part>> parts;
  std::vector<std::unique_ptr<Body>> bodies;
  std::vector<Part*> movers;        // subsets of parts
  std::vector<Part*> bodyTriggers;  // triggers that belong to a rigid body
  uint32_t nextId = 1;
  std::set<std::pair<uint64_t, uint64_t>> ignores;  // pairs of owner handles, smaller first

  // Trigger pairs, in creation order.
  struct Pair {
    uint64_t key = 0;
    Part* trigger = nullptr;
    Part* other = nullptr;
    uint64_t seen = 0;  // step in which the overlap was last found
    bool entered = false;
    bool alive = true;
  };
  std::vector<Pair> pairs;
  PairTable pairIndex;
  size_t freshFrom = 0;  // pairs from here on were found in this step
  uint64_t stepNo = 0;
  bool deadPairs = false;
  void noteOverlap(Part& a, Part& b);
  void dropPairs(const Part& p);
  void compactPairs();
};

// ---- membership -----------------------------------------------------------------

PhysicsImpl::PhysicsImpl() {
  world.setGravity(toBt(Physics::gravity()));
  world.setForceUpdateAllAabbs(false);
  filter.impl = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  pairs.reserve(64);
}

PhysicsImpl::~PhysicsImpl() {
  // Bullet must let go of every object before the world goes.
  for (auto& p : parts) {
    if (p->obj) world.removeCollisionObject(p->obj.get());
    untrackPart(*p);
    if (p->collider) p->collider->body = nullptr;
    if (p->mover) p->mover->body = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->rigid.get());
    untrackBody(*b);
    b->rb->body = nullptr;
  }
}

void PhysicsImpl::addObject(btCollisionObject& o, int group) {
  world.addCollisionObject(&o, group, maskOf(group));
  // Bounds with the contact margin, as Bullet gives objects that it updates itself.
  world.updateSingleAabb(&o);
  if (o.getUserIndex() == kTagPart) trackPart(*static_cast<Part*>(o.getUserPointer()));
}

void PhysicsImpl::dropObject(Part& p) {
  world.removeCollisionObject(p.obj.get());
  untrackPart(p);
  p.obj.reset();
}

namespace {
void boundsOf(const btCollisionObject& o, btVector3& lo, btVector3& hi) {
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
}
}  // namespace

void PhysicsImpl::trackPart(Part& p) {
  if (!p.obj || !(p.trigger || p.mover)) return;
  btVector3 lo, hi;
  boundsOf(*p.obj, lo, hi);
  const btVector3 slack(kPairSlack, kPairSlack, kPairSlack);
  if (p.pairProxy) {
    pairPhase.setAabb(p.pairProxy, lo - slack, hi + slack, &dispatcher);
  } else {
    const int group = p.trigger ? kPairTrigger : kPairMover;
    p.pairProxy = pairPhase.createProxy(lo - slack, hi + slack, p.shape->getShapeType(), &p, group, pairMaskOf(group),
                                        &dispatcher);
  }
}

void PhysicsImpl::untrackPart(Part& p) {
  if (!p.pairProxy) return;
  pairPhase.destroyProxy(p.pairProxy, &dispatcher);
  p.pairProxy = nullptr;
}

void PhysicsImpl::trackBody(Body& b) {
  if (b.solids.empty() || !b.inWorld) {
    untrackBody(b);
    return;
  }
  btVector3 lo, hi;
  boundsOf(*b.rigid, lo, hi);
  const btVector3 slack(kPairSlack, kPairSlack, kPairSlack);
  if (b.pairProxy)
    pairPhase.setAabb(b.pairProxy, lo - slack, hi + slack, &dispatcher);
  else
    b.pairProxy = pairPhase.createProxy(lo - slack, hi + slack, COMPOUND_SHAPE_PROXYTYPE, &b, kPairBody,
                                        pairMaskOf(kPairBody), &dispatcher);
}

void PhysicsImpl::untrackBody(Body& b) {
  if (!b.pairProxy) return;
  pairPhase.destroyProxy(b.pairProxy, &dispatcher);
  b.pairProxy = nullptr;
}

Body* PhysicsImpl::nearestBody(const GameObject& o) const {
  for (const GameObject* g = &o; g; g = g->parent())
    for (auto& c : g->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->body) return static_cast<Body*>(rb->body);
  return nullptr;
}

void PhysicsImpl::place(Part& p, bool findBody) {
  p.parent = p.object->parent();
  p.body = p.mover || !findBody ? nullptr : nearestBody(*p.object);
  if (p.body) {
    const Pose bp = worldPose(*p.body->object, glm::vec3(0.0f));
    const glm::quat inv = glm::inverse(bp.rot);
    const Pose wp = worldPose(*p.object, p.collider->center);
    if (!p.trigger) {
      p.pos = inv * (wp.pos - bp.pos);
      p.rot = inv * wp.rot;
      p.obj.reset();
      p.body->solids.push_back(&p);
      rebuildCompound(*p.body);
      return;
    }
    bodyTriggers.push_back(&p);
  }
  // An object of its own.
  p.child = -1;
  p.obj = std::make_unique<btCollisionObject>();
  p.obj->setCollisionShape(p.shape.get());
  p.obj->setUserPointer(&p);
  p.obj->setUserIndex(kTagPart);
  int flags = p.obj->getCollisionFlags();
  if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (p.mover || p.body) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else flags |= btCollisionObject::CF_STATIC_OBJECT;
  p.obj->setCollisionFlags(flags);
  // Never simulated: their bounds are brought up to date when they move, not at every step.
  p.obj->setActivationState(ISLAND_SLEEPING);
  const Pose wp = worldPose(*p.object, p.mover ? p.mover->center : p.collider->center);
  p.pos = wp.pos;
  // The mover stands upright whatever its object's rotation.
  p.rot = p.mover ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : wp.rot;
  p.obj->setWorldTransform(toBt(p.pos, p.rot));
  p.group = p.trigger ? kGroupTrigger : p.mover ? kGroupMover : kGroupStatic;
  addObject(*p.obj, p.group);
}

void PhysicsImpl::unplace(Part& p) {
  if (p.obj) dropObject(p);
  if (p.body) {
    Body& b = *p.body;
    if (p.trigger) {
      bodyTriggers.erase(std::remove(bodyTriggers.begin(), bodyTriggers.end(), &p), bodyTriggers.end());
    } else {
      b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), &p), b.solids.end());
      rebuildCompound(b);
    }
  }
  p.body = nullptr;
  p.child = -1;
}

void PhysicsImpl::reAdd(Part& p) {
  if (p.obj) {
    world.removeCollisionObject(p.obj.get());
    addObject(*p.obj, p.group);
  } else if (p.body && p.body->inWorld) {
    world.removeRigidBody(p.body->rigid.get());
    world.addRigidBody(p.body->rigid.get(), p.body->group, maskOf(p.body->group));
    p.body->rigid->forceActivationState(DISABLE_DEACTIVATION);
  }
}

void PhysicsImpl::addCollider(Collider& c) {
  auto owned = std::make_unique<Part>();
  Part& p = *owned;
  p.world = this;
  p.id = nextId++;
  p.collider = &c;
  p.object = &c.gameObject();
  p.owner = c.handle();
  p.trigger = c.isTrigger;
  p.source = sourceOf(c);
  p.dims = colliderDims(c, p.source, worldPose(*p.object, glm::vec3(0.0f)).scale);
  p.shape = makeShape(p.dims);
  p.slot = parts.size();
  parts.push_back(std::move(owned));
  c.body = &p;
  place(p);
}

void PhysicsImpl::addMover(CharacterController& m) {
  auto owned = std::make_unique<Part>();
  Part& p = *owned;
  p.world = this;
  p.id = nextId++;
  p.mover = &m;
  p.object = &m.gameObject();
  p.owner = m.handle();
  p.source = Source::Mover;
  p.dims = capsuleDims(1, m.radius, m.height, worldPose(*p.object, glm::vec3(0.0f)).scale);
  p.shape = makeShape(p.dims);
  p.slot = parts.size();
  parts.push_back(std::move(owned));
  movers.push_back(&p);
  m.body = &p;
  place(p);
}

namespace {
// Removes the entry at `slot` by moving the last one into its place; entries know their slot.
template <class T>
void swapRemove(std::vector<std::unique_ptr<T>>& v, size_t slot) {
  if (slot + 1 != v.size()) {
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
  }
  v.pop_back();
}
}  // namespace

void PhysicsImpl::removePart(Part& p) {
  // The pair just ends: a volume that leaves the world reports no leave.
  dropPairs(p);
  unplace(p);
  if (p.mover) {
    movers.erase(std::remove(movers.begin(), movers.end(), &p), movers.end());
    p.mover->body = nullptr;
  }
  if (p.collider) p.collider->body = nullptr;
  swapRemove(parts, p.slot);
}

void PhysicsImpl::addBody(Rigidbody& rb) {
  auto owned = std::make_unique<Body>();
  Body& b = *owned;
  b.world = this;
  b.rb = &rb;
  b.object = &rb.gameObject();
  const Pose bp = worldPose(*b.object, glm::vec3(0.0f));
  b.pos = bp.pos;
  b.rot = bp.rot;
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty);
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserPointer(&b);
  b.rigid->setUserIndex(kTagBody);
  b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.rigid->setActivationState(DISABLE_DEACTIVATION);
  b.rigid->setWorldTransform(toBt(b.pos, b.rot));
  b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
  b.slot = bodies.size();
  bodies.push_back(std::move(owned));
  rb.body = &b;
  b.kinematic = rb.isKinematic;
  b.group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  applyBodyFields(b, 0.02f);
  rebuildCompound(b);
  if (rb.pendingVelocity != glm::vec3(0.0f) && !b.kinematic) {
    b.rigid->setLinearVelocity(toBt(rb.pendingVelocity));
    rb.pendingVelocity = glm::vec3(0.0f);
  }
  // Volumes below that now belong to this body move into it.
  for (size_t i = 0; i < parts.size(); ++i) {
    Part& p = *parts[i];
    if (p.mover || p.body == &b) continue;
    if (nearestBody(*p.object) == &b) {
      unplace(p);
      place(p);
    }
  }
}

void PhysicsImpl::removeBody(Body& b, bool dying) {
  b.rb->body = nullptr;  // so that its volumes find another body, or none
  if (b.inWorld) world.removeRigidBody(b.rigid.get());
  b.inWorld = false;
  // Its volumes stay in the world, as static ones or in a body further up.
  std::vector<Part*> moved;
  for (auto& p : parts)
    if (p->body == &b) moved.push_back(p.get());
  for (Part* p : moved) {
    if (p->obj) {
      dropObject(*p);
      bodyTriggers.erase(std::remove(bodyTriggers.begin(), bodyTriggers.end(), p), bodyTriggers.end());
    }
    p->body = nullptr;
    p->child = -1;
  }
  b.solids.clear();
  untrackBody(b);
  for (Part* p : moved) place(*p, !dying);
  swapRemove(bodies, b.slot);
}

void PhysicsImpl::rebuildCompound(Body& b) {
  if (b.inWorld) world.removeRigidBody(b.rigid.get());
  b.inWorld = false;
  while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    Part& p = *b.solids[i];
    p.child = static_cast<int>(i);
    b.compound.addChildShape(toBt(p.pos, p.rot), p.shape.get());
  }
  b.rigid->setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(&b.empty) : &b.compound);
  b.mass = -1.0f;  // inertia follows the shape
  applyBodyFields(b, b.dragStep > 0 ? b.dragStep : 0.02f);
  world.addRigidBody(b.rigid.get(), b.group, maskOf(b.group));
  b.rigid->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
}

void PhysicsImpl::applyBodyFields(Body& b, float step) {
  Rigidbody& rb = *b.rb;
  btRigidBody& r = *b.rigid;
  const bool switched = rb.isKinematic != b.kinematic;
  if (switched || rb.mass != b.mass) {
    b.kinematic = rb.isKinematic;
    b.group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    b.mass = rb.mass;
    // Bullet marks a body of mass 0 static; a kinematic one must stay in the
    // list of moving bodies so that its velocity follows its moves.
    int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
      r.setMassProps(0.0f, btVector3(0, 0, 0));
      r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      r.setLinearVelocity(btVector3(0, 0, 0));
      r.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      const float m = std::max(rb.mass, 1e-6f);
      btVector3 inertia(0, 0, 0);
      if (b.solids.empty()) {
        inertia = btVector3(m, m, m) * 0.1f;
      } else {
        b.compound.calculateLocalInertia(m, inertia);
      }
      r.setMassProps(m, inertia);
      r.setCollisionFlags(flags);
    }
    r.updateInertiaTensor();
    b.freeze = !rb.rotationFrozen;  // applied again below
    b.gravity = !rb.useGravity;
    if (switched && b.inWorld) {
      world.removeRigidBody(&r);
      world.addRigidBody(&r, b.group, maskOf(b.group));
      r.forceActivationState(DISABLE_DEACTIVATION);
    }
  }
  if (rb.useGravity != b.gravity) {
    b.gravity = rb.useGravity;
    r.setGravity(b.gravity ? toBt(Physics::gravity()) : btVector3(0, 0, 0));
  }
  if (rb.rotationFrozen != b.freeze) {
    b.freeze = rb.rotationFrozen;
    r.setAngularFactor(b.freeze ? 0.0f : 1.0f);
    if (b.freeze) r.setAngularVelocity(btVector3(0, 0, 0));
  }
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || step != b.dragStep) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dragStep = step;
    // Drag slows by 1 / (1 + drag * dt) per step; Bullet damps by (1 - d)^dt.
    auto damping = [step](float drag) {
      if (drag <= 0.0f || step <= 0.0f) return 0.0f;
      return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * step), 1.0f / step), 0.0f, 1.0f);
    };
    r.setDamping(damping(rb.drag), damping(rb.angularDrag));
  }
}

// ---- transforms ----------------------------------------------------------------

void PhysicsImpl::syncPart(Part& p) {
  if (p.collider && p.object->parent() != p.parent) {
    // Moved to another parent: it may belong to another body now.
    unplace(p);
    place(p);
  }
  const Pose wp = worldPose(*p.object, p.mover ? p.mover->center : p.collider->center);
  ShapeDims d = p.mover ? capsuleDims(1, p.mover->radius, p.mover->height, wp.scale)
                        : colliderDims(*p.collider, p.source, wp.scale);
  if (p.collider && p.collider->isTrigger != p.trigger) {
    // A volume that turns solid or trigger is a new volume.
    dropPairs(p);
    unplace(p);
    p.trigger = p.collider->isTrigger;
    p.id = nextId++;
    p.dims = d;
    p.shape = makeShape(d);
    place(p);
    return;
  }
  if (!(d == p.dims)) {
    Body* body = p.body;
    if (p.obj) {
      world.removeCollisionObject(p.obj.get());
      p.dims = d;
      p.shape = makeShape(d);
      p.obj->setCollisionShape(p.shape.get());
      addObject(*p.obj, p.group);
    } else if (body) {
      p.dims = d;
      p.shape = makeShape(d);
      rebuildCompound(*body);
    }
  }
  const glm::vec3 wpos = wp.pos;
  if (p.obj) {
    const glm::quat wrot = p.mover ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : wp.rot;
    if (wpos != p.pos || wrot != p.rot) {
      p.pos = wpos;
      p.rot = wrot;
      p.obj->setWorldTransform(toBt(wpos, wrot));
      world.updateSingleAabb(p.obj.get());
      trackPart(p);
    }
  } else if (p.body) {
    // A child that moved within its body (an animated part) moves in the compound.
    const Pose bp = worldPose(*p.body->object, glm::vec3(0.0f));
    const glm::quat inv = glm::inverse(bp.rot);
    const glm::vec3 lpos = inv * (wpos - bp.pos);
    const glm::quat lrot = inv * wp.rot;
    if (glm::any(glm::greaterThan(glm::abs(lpos - p.pos), glm::vec3(1e-5f))) ||
        std::fabs(glm::dot(lrot, p.rot)) < 1.0f - 1e-6f) {
      p.pos = lpos;
      p.rot = lrot;
      p.body->compound.updateChildTransform(p.child, toBt(lpos, lrot), true);
      world.updateSingleAabb(p.body->rigid.get());
    }
  }
}

void PhysicsImpl::syncBody(Body& b) {
  const Pose bp = worldPose(*b.object, glm::vec3(0.0f));
  const glm::vec3 pos = bp.pos;
  const glm::quat rot = bp.rot;
  if (pos == b.pos && rot == b.rot) return;
  // Moved by the game (or teleported): the body goes there, keeping its velocity.
  b.pos = pos;
  b.rot = rot;
  b.rigid->setWorldTransform(toBt(pos, rot));
  if (!b.kinematic) b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
  if (b.inWorld) world.updateSingleAabb(b.rigid.get());
}

void PhysicsImpl::sync() {
  for (size_t i = 0; i < bodies.size(); ++i) {
    syncBody(*bodies[i]);
  }
  for (size_t i = 0; i < parts.size(); ++i) syncPart(*parts[i]);
}

void PhysicsImpl::syncSubtree(GameObject& o) {
  // Bodies first, as in a full sync: a child volume is placed relative to its body's new pose.
  for (const auto& c : o.components())
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->body) syncBody(*static_cast<Body*>(rb->body));
  for (const auto& c : o.components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->body) {
      syncPart(*static_cast<Part*>(col->body));
    } else if (auto* m = dynamic_cast<CharacterController*>(c.get()); m && m->body) {
      syncPart(*static_cast<Part*>(m->body));
    }
  }
  for (size_t i = 0; i < o.children().size(); ++i) syncSubtree(*o.children()[i]);
}

void PhysicsImpl::syncMoved(Scene& scene) {
  scene.takeMoved([this](GameObject& o) { syncSubtree(o); });
}

// ---- the step ------------------------------------------------------------------

void PhysicsImpl::step(RunContext& rt, float dt) {
  for (size_t i = 0; i < bodies.size(); ++i) applyBodyFields(*bodies[i], dt);
  Scene* scene = rt.scene();
  if (scene) syncMoved(*scene); else sync();
  // Exactly one step of dt: no substeps of Bullet's own. Without bodies there is nothing to simulate
  // (volumes and movers never touch each other in the simulation).
  if (world.simulatesAnything()) world.stepSimulation(dt, 0, dt);
  for (size_t i = 0; i < bodies.size(); ++i) {
    Body& b = *bodies[i];
    if (b.kinematic || !b.rigid->isActive()) continue;  // a sleeping body has not moved
    const btTransform& t = b.rigid->getWorldTransform();
    b.object->setPosition(toGlm(t.getOrigin()));
    b.object->setRotation(toGlm(t.getRotation()));
    const Pose bp = worldPose(*b.object, glm::vec3(0.0f));
    b.pos = bp.pos;
    b.rot = bp.rot;
  }
  // Triggers of bodies follow their objects, which just moved with the body.
  if (scene) {
    syncMoved(*scene);
  } else {
    for (size_t i = 0; i < bodyTriggers.size(); ++i) syncPart(*bodyTriggers[i]);
  }
  findOverlaps();
  report(rt);
}

Part* PhysicsImpl::partOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagPart) return static_cast<Part*>(o->getUserPointer());
  if (o->getUserIndex() == kTagBody) {
    auto* b = static_cast<Body*>(o->getUserPointer());
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->solids.size()) return b->solids[childIndex];
  }
  return nullptr;
}

bool PhysicsImpl::ignored(const Part& a, const Part& b) const {
  if (ignores.empty()) return false;
  uint64_t x = handleKey(a.owner), y = handleKey(b.owner);
  if (x > y) std::swap(x, y);
  return ignores.count({x, y}) != 0;
}

bool PhysicsImpl::objectsIgnored(const btCollisionObject* a, const btCollisionObject* b) const {
  // A body is ignored by something when any of its solid volumes is.
  auto owners = [](const btCollisionObject* o, const Part* const*& first, size_t& n, const Part*& single) {
    if (o->getUserIndex() == kTagPart) {
      single = static_cast<const Part*>(o->getUserPointer());
      first = &single;
      n = 1;
    } else {
      auto* body = static_cast<const Body*>(o->getUserPointer());
      first = body->solids.data();
      n = body->solids.size();
    }
  };
  const Part* const* pa;
  const Part* const* pb;
  const Part* sa = nullptr;
  const Part* sb = nullptr;
  size_t na = 0, nb = 0;
  owners(a, pa, na, sa);
  owners(b, pb, nb, sb);
  for (size_t i = 0; i < na; ++i)
    for (size_t j = 0; j < nb; ++j)
      if (ignored(*pa[i], *pb[j])) return true;
  return false;
}

void PhysicsImpl::setIgnore(Handle a, Handle b, bool ignore) {
  uint64_t x = handleKey(a), y = handleKey(b);
  if (x > y) std::swap(x, y);
  bool changed = ignore ? ignores.insert({x, y}).second : ignores.erase({x, y}) != 0;
  if (!changed) return;
  // Existing simulation pairs of the two are dropped and looked for again under the new rule.
  for (auto& p : parts)
    if (p->owner == a || p->owner == b) {
      reAdd(*p);
      if (ignore)
        for (auto& q : pairs)
          if (q.alive && ((q.trigger == p.get() && ignored(*p, *q.other)) || (q.other == p.get() && ignored(*p, *q.trigger)))) {
            // Excluded volumes report nothing more, not even a leave.
            q.alive = false;
            pairIndex.erase(q.key);
            deadPairs = true;
          }
    }
}

// ---- trigger reports ---------------------------------------------------------

void PhysicsImpl::noteOverlap(Part& a, Part& b) {
  // Trigger first; of two triggers, the older first.
  Part* t = &a;
  Part* o = &b;
  if (!t->trigger || (o->trigger && o->id < t->id)) std::swap(t, o);
  if (!t->trigger) return;
  if (t->object == o->object || (t->body && t->body == o->body)) return;
  if (!t->body && !o->body && !o->mover) return;  // two volumes that never move report nothing
  if (ignored(*t, *o)) return;
  const uint64_t key = (static_cast<uint64_t>(t->id) << 32) | o->id;
  if (const uint32_t at = pairIndex.find(key); at != PairTable::kMissing) {
    pairs[at].seen = stepNo;
    return;
  }
  pairIndex.set(key, static_cast<uint32_t>(pairs.size()));
  Pair p;
  p.key = key;
  p.trigger = t;
  p.other = o;
  p.seen = stepNo;
  pairs.push_back(p);
}

namespace {
// Collects the volumes that overlap one collision object.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  PhysicsImpl* impl = nullptr;
  const btCollisionObject* self = nullptr;
  Part* selfPart = nullptr;  // null for a body: its child comes with each contact
  bool triggersOnly = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if (!triggersOnly) return true;
    if (o->getUserIndex() != kTagPart) return false;
    return static_cast<const Part*>(o->getUserPointer())->trigger;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.0f) return 0;
    const bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
    Part* mine = selfPart ? selfPart : impl->partOf(self, selfFirst ? i0 : i1);
    Part* theirs = impl->partOf(other->getCollisionObject(), selfFirst ? i1 : i0);
    if (mine && theirs) impl->noteOverlap(*mine, *theirs);
    return 0;
  }
};
}  // namespace

void PhysicsImpl::referenceOverlaps() {
  OverlapCallback cb;
  cb.impl = this;
  cb.triggersOnly = true;
  for (size_t i = 0; i < movers.size(); ++i) {
    cb.self = movers[i]->obj.get();
    cb.selfPart = movers[i];
    world.contactTest(movers[i]->obj.get(), cb);
  }
  cb.selfPart = nullptr;
  for (size_t i = 0; i < bodies.size(); ++i) {
    Body& b = *bodies[i];
    if (b.solids.empty() || !b.inWorld) continue;
    cb.self = b.rigid.get();
    world.contactTest(b.rigid.get(), cb);
  }
}

void PhysicsImpl::pairPhaseOverlaps() {
  if (movers.empty() && bodies.empty()) return;  // nothing a trigger could meet
  // Movers and bodies to where the step left them; triggers were placed when they moved.
  for (size_t i = 0; i < movers.size(); ++i) trackPart(*movers[i]);
  for (size_t i = 0; i < bodies.size(); ++i) trackBody(*bodies[i]);
  pairPhase.calculateOverlappingPairs(&dispatcher);
  OverlapCallback cb;
  cb.impl = this;
  cb.triggersOnly = true;
  btBroadphasePairArray& candidates = pairPhase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < candidates.size(); ++i) {
    const btBroadphaseProxy* t = candidates[i].m_pProxy0;
    const btBroadphaseProxy* m = candidates[i].m_pProxy1;
    if (t->m_collisionFilterGroup != kPairTrigger) std::swap(t, m);
    Part& trigger = *static_cast<Part*>(t->m_clientObject);
    btCollisionObject* self;
    if (m->m_collisionFilterGroup == kPairMover) {
      Part& mover = *static_cast<Part*>(m->m_clientObject);
      if (mover.object == trigger.object) continue;  // never a pair
      cb.selfPart = &mover;
      self = mover.obj.get();
    } else {
      Body& body = *static_cast<Body*>(m->m_clientObject);
      if (trigger.body == &body) continue;  // its own trigger
      cb.selfPart = nullptr;
      self = body.rigid.get();
    }
    // The pair phase keeps pairs a while after they part: the exact bounds first, as the world
    // holds them, from the moving side.
    btVector3 lo, hi;
    boundsOf(*self, lo, hi);
    const btBroadphaseProxy& held = *trigger.obj->getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(lo, hi, held.m_aabbMin, held.m_aabbMax)) continue;
    cb.self = self;
    world.contactPairTest(self, trigger.obj.get(), cb);
  }
}

void PhysicsImpl::findOverlaps() {
  ++stepNo;
  freshFrom = pairs.size();
  // Movers and bodies against triggers.
  if (reference) referenceOverlaps(); else pairPhaseOverlaps();
  // Triggers of bodies against everything.
  OverlapCallback cb;
  cb.impl = this;
  for (size_t i = 0; i < bodyTriggers.size(); ++i) {
    cb.self = bodyTriggers[i]->obj.get();
    cb.selfPart = bodyTriggers[i];
    world.contactTest(bodyTriggers[i]->obj.get(), cb);
  }
  // This step's new pairs in the order of their volumes' ids.
  if (pairs.size() - freshFrom > 1) {
    std::sort(pairs.begin() + static_cast<ptrdiff_t>(freshFrom), pairs.end(),
              [](const Pair& a, const Pair& b) { return a.key < b.key; });
    for (size_t i = freshFrom; i < pairs.size(); ++i) pairIndex.set(pairs[i].key, static_cast<uint32_t>(i));
  }
}

void PhysicsImpl::dropPairs(const Part& p) {
  for (auto& q : pairs)
    if (q.alive && (q.trigger == &p || q.other == &p)) {
      q.alive = false;
      pairIndex.erase(q.key);
      deadPairs = true;
    }
}

void PhysicsImpl::compactPairs() {
  size_t out = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!pairs[i].alive) continue;
    if (out != i) {
      pairs[out] = pairs[i];
      pairIndex.set(pairs[out].key, static_cast<uint32_t>(out));
    }
    ++out;
  }
  pairs.resize(out);
  deadPairs = false;
}

namespace {
void deliver(RunContext& rt, GameObject* to, Hook kind, GameObject* other) {
  // Every behaviour, enabled or not, while the object is active; a report may
  // switch the object off or add behaviours, so the list is read afresh.
  for (size_t i = 0; i < to->components().size(); ++i) {
    if (!to->activeInHierarchy()) return;
    rt.dispatchTrigger(*to->components()[i], kind, *other);
  }
}
}  // namespace

void PhysicsImpl::report(RunContext& rt) {
  const size_t n = pairs.size();
  for (size_t i = 0; i < n; ++i) {
    Pair& q = pairs[i];
    if (!q.alive) continue;
    bool entering = false;
    Hook kind = kHookTriggerStay;
    if (q.seen != stepNo) {
      kind = kHookTriggerExit;
      q.alive = false;
      pairIndex.erase(q.key);
      deadPairs = true;
    } else if (!q.entered) {
      entering = true;
      q.entered = true;
    }
    // Reports may take volumes out of the world: hold the objects, not the parts.
    GameObject* tObj = q.trigger->object;
    GameObject* oObj = q.other->object;
    GameObject* tBody = q.trigger->body && q.trigger->body->object != tObj ? q.trigger->body->object : nullptr;
    GameObject* oBody = q.other->body && q.other->body->object != oObj ? q.other->body->object : nullptr;
    Ref<GameObject> tRef(tObj), oRef(oObj), tbRef(tBody), obRef(oBody);
    auto deliverAll = [&](Hook k) {
      if (tRef) deliver(rt, tObj, k, oObj);
      if (oRef) deliver(rt, oObj, k, tObj);
      if (obRef && tRef) deliver(rt, oBody, k, tObj);
      if (tbRef && oRef) deliver(rt, tBody, k, oObj);
    };
    // The step of entry is a step inside too: enter, then stay, in that step.
    if (entering) {
      deliverAll(kHookTriggerEnter);
      if (!pairs[i].alive) continue;  // the enter took a volume out of the world
    }
    deliverAll(kind);
  }
  if (deadPairs) compactPairs();
}

// ---- the character mover -----------------------------------------------------

namespace {
struct MoverSweep : btCollisionWorld::ConvexResultCallback {
  PhysicsImpl* impl = nullptr;
  Part* self = nullptr;
  btVector3 dir{0, 0, 0};
  Part* hit = nullptr;
  btVector3 normal{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self->obj.get()) return false;
    if (o->getUserIndex() == kTagPart) {
      auto* p = static_cast<const Part*>(o->getUserPointer());
      return !p->trigger && !impl->ignored(*self, *p);
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Part* p = impl->partOf(r.m_hitCollisionObject, childIndex);
    if (!p || p->trigger || impl->ignored(*self, *p)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;  // moving along or away from it
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      hit = p;
      normal = n;
    }
    return m_closestHitFraction;
  }
};

struct MoverContacts : btCollisionWorld::ContactResultCallback {
  PhysicsImpl* impl = nullptr;
  Part* self = nullptr;
  btVector3 push{0, 0, 0};
  float deepest = 0.0f;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self->obj.get()) return false;
    if (o->getUserIndex() == kTagPart) {
      auto* p = static_cast<const Part*>(o->getUserPointer());
      return !p->trigger && !impl->ignored(*self, *p);
    }
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    const float d = cp.getDistance();
    if (d >= 0.0f) return 0;
    const bool selfFirst = w0->getCollisionObject() == self->obj.get();
    Part* p = impl->partOf(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(), selfFirst ? i1 : i0);
    if (!p || p->trigger || impl->ignored(*self, *p)) return 0;
    // The normal points from B to A; the mover leaves along it when it is A.
    btVector3 out = cp.m_normalWorldOnB * (selfFirst ? 1.0f : -1.0f);
    if (-d > deepest) {
      deepest = -d;
      push = out * -d;
    }
    return 0;
  }
};
}  // namespace

namespace {
struct Slide {
  glm::vec3 pos{0.0f};
  bool grounded = false;  // touched a surface flat enough to stand on
  bool blocked = false;   // touched one too steep to walk up
};

// Sweeps the mover's capsule from `pos` along `delta`, sliding along what it meets.
Slide slideMover(PhysicsImpl& w, Part& p, glm::vec3 pos, glm::vec3 delta, float cosSlope) {
  Slide out;
  glm::vec3 remaining = delta;
  for (int i = 0; i < 5; ++i) {
    const float len = glm::length(remaining);
    if (len < 1e-6f) break;
    const glm::vec3 dir = remaining / len;
    MoverSweep s;
    s.impl = &w;
    s.self = &p;
    s.dir = toBt(dir);
    const btTransform from = toBt(pos, glm::quat(1, 0, 0, 0)), to = toBt(pos + remaining, glm::quat(1, 0, 0, 0));
    w.world.convexSweepTest(p.shape.get(), from, to, s);
    if (!s.hit) {
      pos += remaining;
      break;
    }
    glm::vec3 n = glm::normalize(toGlm(s.normal));
    const float travel = s.m_closestHitFraction * len;
    // To the surface, then a small gap off it along its normal, so that the
    // slide that follows does not start touching it.
    pos += dir * travel + n * kMoverGap;
    if (n.y >= cosSlope) out.grounded = true;
    else out.blocked = true;
    glm::vec3 rest = dir * (len - travel);
    // A slope too steep to walk is a wall: it does not lift the mover.
    if (n.y > 0.0f && n.y < cosSlope && rest.y >= 0.0f) {
      n.y = 0.0f;
      const float l = glm::length(n);
      if (l > 1e-4f) n /= l;
    }
    remaining = rest - n * glm::dot(rest, n);
  }
  out.pos = pos;
  return out;
}

float horizontal(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

void PhysicsImpl::move(Part& p, CharacterController& cc, glm::vec3 delta) {
  // The mover starts where its object stands (it may have been put there);
  // the rest of the world is where the last step left it.
  syncPart(p);
  btCollisionObject& me = *p.obj;
  glm::vec3 pos = p.pos;
  const glm::vec3 start = pos;
  // Out of anything the mover stands in (a door closed on it, a teleport into a wall).
  for (int i = 0; i < 4; ++i) {
    MoverContacts c;
    c.impl = this;
    c.self = &p;
    world.contactTest(&me, c);
    const glm::vec3 push = toGlm(c.push);
    if (c.deepest <= 0.0f || !(glm::dot(push, push) > 0.0f)) break;
    pos += push + glm::normalize(push) * kMoverGap;
    me.setWorldTransform(toBt(pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
  }
  const float cosSlope = std::cos(glm::radians(cc.slopeLimit));
  const bool wasGrounded = cc.grounded;
  Slide result = slideMover(*this, p, pos, delta, cosSlope);
  const glm::vec3 across(delta.x, 0.0f, delta.z);
  if (result.blocked && wasGrounded && cc.stepOffset > 0.0f && horizontal(across) > 1e-5f) {
    // Up a step no higher than the step offset: rise, go across, come down onto it.
    const Slide up = slideMover(*this, p, pos, {0.0f, cc.stepOffset, 0.0f}, cosSlope);
    const float rise = up.pos.y - pos.y;
    if (rise > 1e-4f) {
      const Slide over = slideMover(*this, p, up.pos, across, cosSlope);
      const Slide down = slideMover(*this, p, over.pos, {0.0f, -(rise + std::max(0.0f, -delta.y)), 0.0f}, cosSlope);
      if (down.grounded && horizontal(down.pos - pos) > horizontal(result.pos - pos) + 1e-4f) {
        result = down;
        result.blocked = false;
      }
    }
  }
  cc.grounded = result.grounded;
  pos = result.pos;
  GameObject& o = *p.object;
  o.setPosition(o.position() + (pos - start));
  syncPart(p);
}

// ---- components ----------------------------------------------------------------

namespace {
PhysicsImpl* worldOf(const Behaviour& b) {
  Scene* s = b.gameObject().scene();
  return s ? &s->physics().impl() : nullptr;
}
PhysicsImpl* currentWorld() {
  RunContext* r = RunContext::currentOrNull();
  if (!r || !r->scene()) return nullptr;
  return &r->scene()->physics().impl();
}
}  // namespace

namespace {
// A volume or mover in the world takes itself out (its pairs end silently).
void leaveWorld(void* body) {
  if (body) static_cast<Part*>(body)->world->removePart(*static_cast<Part*>(body));
}
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::debugDraw(DebugDraw& draw) const {
  using Role = DebugDraw::Role;
  const PhysicsImpl& w = *impl_;
  auto roleOf = [](const Part& p) {
    if (p.mover) return Role::Mover;
    if (p.trigger) return Role::Trigger;
    if (!p.body) return Role::Static;
    return p.body->rb->isKinematic ? Role::Kinematic : Role::Body;
  };
  auto centerOf = [](const Part& p) { return toGlm(p.worldTransform().getOrigin()); };
  for (const auto& owned : w.parts) {
    const Part& p = *owned;
    if (!p.shape) continue;
    const btTransform t = p.worldTransform();
    const glm::vec3 c = toGlm(t.getOrigin());
    const glm::quat rot = toGlm(t.getRotation());
    const Role role = roleOf(p);
    switch (p.dims.kind) {
      case ShapeKind::Box: draw.box(c, rot, p.dims.dims, role); break;
      case ShapeKind::Sphere: draw.sphere(c, p.dims.dims.x, role); break;
      default: {
        const int axis = p.dims.kind == ShapeKind::CapsuleX ? 0 : p.dims.kind == ShapeKind::CapsuleY ? 1 : 2;
        glm::vec3 along(0.0f);
        along[axis] = 1.0f;
        draw.capsule(c, rot * along, p.dims.dims.x, p.dims.dims.y, role);
      }
    }
  }
  for (const auto& pair : w.pairs)
    if (pair.alive && pair.entered && pair.trigger && pair.other)
      draw.line(centerOf(*pair.trigger), centerOf(*pair.other), Role::Trigger);
}
// The scene owns its world; core only names the type, so the world is made and
// ended here.
PhysicsWorld& Scene::physics() {
  if (!physics_) physics_.reset(new PhysicsWorld());
  return *physics_;
}
void Scene::PhysicsDeleter::operator()(PhysicsWorld* w) const { delete w; }

void PhysicsWorld::step(RunContext& rt, float dt) { impl_->step(rt, dt); }
void PhysicsWorld::useReferencePaths(bool on) {
  impl_->reference = on;
  impl_->world.islands->lean = !on;
}

Collider::Collider(const Collider& o) : Behaviour(o), isTrigger(o.isTrigger), center(o.center) {}
Collider::~Collider() {
  leaveWorld(body);
}
void Collider::onEnable() {
  if (body) return;
  if (PhysicsImpl* w = worldOf(*this)) w->addCollider(*this);
}
void Collider::onDisable() {
  leaveWorld(body);
}
void Collider::onShapeChanged() {
  if (body) static_cast<Part*>(body)->world->syncPart(*static_cast<Part*>(body));
}
Rigidbody* Collider::attachedRigidbody() const {
  if (body) {
    Part* p = static_cast<Part*>(body);
    return p->body ? p->body->rb : nullptr;
  }
  return gameObject().getInParents<Rigidbody>();
}

Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour(o),
      mass(o.mass),
      isKinematic(o.isKinematic),
      useGravity(o.useGravity),
      rotationFrozen(o.rotationFrozen),
      drag(o.drag),
      angularDrag(o.angularDrag) {}
Rigidbody::~Rigidbody() {
  if (body) static_cast<Body*>(body)->world->removeBody(*static_cast<Body*>(body), true);
}
void Rigidbody::onEnable() {
  if (body) return;
  if (PhysicsImpl* w = worldOf(*this)) w->addBody(*this);
}
void Rigidbody::onDisable() {
  if (body) static_cast<Body*>(body)->world->removeBody(*static_cast<Body*>(body));
}
void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
  if (!body) {
    if (mode == ForceMode::Impulse) pendingVelocity += f / std::max(mass, 1e-6f);
    else if (mode == ForceMode::VelocityChange) pendingVelocity += f;
    return;
  }
  Body& b = *static_cast<Body*>(body);
  b.world->applyBodyFields(b, b.dragStep);
  if (b.kinematic) return;
  btRigidBody& r = *b.rigid;
  switch (mode) {
    case ForceMode::Force: r.applyCentralForce(toBt(f)); break;
    case ForceMode::Acceleration: r.applyCentralForce(toBt(f * std::max(mass, 1e-6f))); break;
    case ForceMode::Impulse: r.applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: r.setLinearVelocity(r.getLinearVelocity() + toBt(f)); break;
  }
}
void Rigidbody::setKinematic(bool k) {
  isKinematic = k;
  if (body) {
    Body& b = *static_cast<Body*>(body);
    b.world->applyBodyFields(b, b.dragStep);
  }
}
void Rigidbody::freezeRotation(bool f) {
  rotationFrozen = f;
  if (body) {
    Body& b = *static_cast<Body*>(body);
    b.world->applyBodyFields(b, b.dragStep);
  }
}
glm::vec3 Rigidbody::velocity() const {
  if (!body) return pendingVelocity;
  return toGlm(static_cast<Body*>(body)->rigid->getLinearVelocity());
}

glm::vec3 Rigidbody::angularVelocity() const {
  return body ? toGlm(static_cast<Body*>(body)->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

bool Rigidbody::sleeping() const {
  return body && static_cast<Body*>(body)->rigid->getActivationState() == ISLAND_SLEEPING;
}

CharacterController::CharacterController(const CharacterController& o)
    : Behaviour(o),
      CharacterMotor(o),
      center(o.center),
      radius(o.radius),
      height(o.height),
      skinWidth(o.skinWidth),
      slopeLimit(o.slopeLimit),
      stepOffset(o.stepOffset) {}
CharacterController::~CharacterController() {
  leaveWorld(body);
}
void CharacterController::onEnable() {
  if (body) return;
  if (PhysicsImpl* w = worldOf(*this)) w->addMover(*this);
}
void CharacterController::onDisable() {
  leaveWorld(body);
  grounded = false;
}
void CharacterController::Move(glm::vec3 delta) {
  if (!body) return;
  Part& p = *static_cast<Part*>(body);
  p.world->move(p, *this, delta);
}

// ---- queries -------------------------------------------------------------------

namespace {
struct QueryFilter {
  PhysicsImpl* impl = nullptr;
  int layerMask = kDefaultRaycastLayers;
  bool hitTriggers = true;
  glm::vec3 origin{0.0f};

  bool accepts(const Part& p) const {
    const int layer = p.object->layer();
    if (layer < 0 || layer > 31 || !((static_cast<uint32_t>(layerMask) >> layer) & 1u)) return false;
    if (p.trigger && !hitTriggers) return false;
    // A query that starts inside a volume does not see that volume.
    return !shapeContains(p.dims, p.worldTransform(), origin);
  }
};

void fillHit(RaycastHit& hit, Part& p, glm::vec3 point, glm::vec3 normal, float distance) {
  hit.point = point;
  hit.normal = normal;
  hit.distance = distance;
  hit.collider = p.collider;
  hit.colliderObject = p.object;
  hit.rigidbody = p.body ? p.body->rb : nullptr;
  hit.object = p.body ? p.body->object : p.object;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  QueryFilter f;
  Part* hit = nullptr;
  btVector3 normal{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex() == kTagPart || o->getUserIndex() == kTagBody;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Part* p = f.impl->partOf(r.m_collisionObject, childIndex);
    if (!p || r.m_hitFraction >= m_closestHitFraction || !f.accepts(*p)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = p;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  QueryFilter f;
  Part* hit = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex() == kTagPart || o->getUserIndex() == kTagBody;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Part* p = f.impl->partOf(r.m_hitCollisionObject, childIndex);
    // A volume the sphere already overlaps where it starts is not hit.
    if (!p || r.m_hitFraction <= 0.0f || r.m_hitFraction >= m_closestHitFraction || !f.accepts(*p))
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = p;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    return m_closestHitFraction;
  }
};

bool prepareQuery(glm::vec3& direction, float& maxDistance, PhysicsImpl*& w) {
  w = currentWorld();
  if (!w) return false;
  const float l = glm::length(direction);
  if (!(l > 1e-12f) || !(maxDistance > 0.0f)) return false;
  direction /= l;
  if (!(maxDistance < kMaxQueryLength)) maxDistance = kMaxQueryLength;
  return true;
}
}  // namespace

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
  PhysicsImpl* w;
  if (!prepareQuery(direction, maxDistance, w)) return false;
  RayCallback cb;
  const bool hitTriggers = triggers == QueryTriggers::UseGlobal ? RunContext::current().queriesHitTriggers()
                                                                : triggers == QueryTriggers::Collide;
  cb.f = {w, layerMask, hitTriggers, origin};
  const glm::vec3 end = origin + direction * maxDistance;
  w->world.rayTest(toBt(origin), toBt(end), cb);
  if (!cb.hit) return false;
  const float t = cb.m_closestHitFraction;
  glm::vec3 n = toGlm(cb.normal);
  if (glm::dot(n, n) > 0.0f) n = glm::normalize(n);
  fillHit(hit, *cb.hit, origin + direction * (maxDistance * t), n, maxDistance * t);
  return true;
}

bool Physics::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask) {
  PhysicsImpl* w;
  if (!prepareQuery(direction, maxDistance, w)) return false;
  btSphereShape sphere(std::max(radius, 1e-4f));
  SweepCallback cb;
  cb.f = {w, layerMask, RunContext::current().queriesHitTriggers(), origin};
  const glm::vec3 end = origin + direction * maxDistance;
  w->world.convexSweepTest(&sphere, toBt(origin, glm::quat(1, 0, 0, 0)), toBt(end, glm::quat(1, 0, 0, 0)), cb);
  if (!cb.hit) return false;
  const float t = cb.m_closestHitFraction;
  glm::vec3 n = toGlm(cb.normal);
  if (glm::dot(n, n) > 0.0f) n = glm::normalize(n);
  fillHit(hit, *cb.hit, toGlm(cb.point), n, maxDistance * t);
  return true;
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (PhysicsImpl* w = worldOf(a)) w->setIgnore(a.handle(), b.handle(), ignore);
}
void Physics::IgnoreCollision(Collider& a, CharacterController& b, bool ignore) {
  if (PhysicsImpl* w = worldOf(a)) w->setIgnore(a.handle(), b.handle(), ignore);
}
glm::vec3 Physics::gravity() { return {0.0f, -9.81f, 0.0f}; }
void Physics::SyncTransforms() {
  if (PhysicsImpl* w = currentWorld()) w->sync();
}

DREAD_REGISTER(BoxCollider) {
  r.field(DREAD_NAMED(BoxCollider, isTrigger).help("whether the volume only reports bodies entering, staying and leaving instead of blocking them")).field(DREAD_NAMED(BoxCollider, center).help("centre of the box in the object's space, [x, y, z] units")).field(DREAD_NAMED(BoxCollider, size).help("size of the box [x, y, z] in units, before the object's scale"));
}
DREAD_DESCRIBE(BoxCollider, "A box collision or trigger volume, scaled by its object.")
DREAD_REGISTER(SphereCollider) {
  r.field(DREAD_NAMED(SphereCollider, isTrigger).help("whether the volume only reports bodies entering, staying and leaving instead of blocking them")).field(DREAD_NAMED(SphereCollider, center).help("centre of the sphere in the object's space, [x, y, z] units")).field(DREAD_NAMED(SphereCollider, radius).help("radius in units, before the object's scale"));
}
DREAD_DESCRIBE(SphereCollider, "A sphere collision or trigger volume, scaled by its object.")
DREAD_REGISTER(CapsuleCollider) {
  r.field(DREAD_NAMED(CapsuleCollider, isTrigger).help("whether the volume only reports bodies entering, staying and leaving instead of blocking them"))
      .field(DREAD_NAMED(CapsuleCollider, center).help("centre of the capsule in the object's space, [x, y, z] units"))
      .field(DREAD_NAMED(CapsuleCollider, radius).help("radius in units"))
      .field(DREAD_NAMED(CapsuleCollider, height).help("length of the capsule end to end in units"))
      .field(DREAD_NAMED(CapsuleCollider, direction).help("0: x, 1: y, 2: z"));
}
DREAD_DESCRIBE(CapsuleCollider, "A capsule collision or trigger volume along one axis, scaled by its object.")
DREAD_REGISTER(Rigidbody) {
  r.field(DREAD_NAMED(Rigidbody, mass).help("mass in kilograms"))
      .field(DREAD_NAMED(Rigidbody, isKinematic).help("whether it is moved only by its transform, not by forces"))
      .field(DREAD_NAMED(Rigidbody, useGravity).help("whether gravity pulls it"))
      .field(DREAD_NAMED(Rigidbody, rotationFrozen, "freezeRotation").help("whether physics never turns it"))
      .field(DREAD_NAMED(Rigidbody, drag).help("slowing of its motion per second"))
      .field(DREAD_NAMED(Rigidbody, angularDrag).help("slowing of its turning per second"));
}
DREAD_DESCRIBE(Rigidbody, "A simulated body: mass, gravity, drag, kinematic flag and forces.")
DREAD_REGISTER(CharacterController) {
  r.field(DREAD_NAMED(CharacterController, center).help("centre of the capsule in the object's space, [x, y, z] units"))
      .field(DREAD_NAMED(CharacterController, radius).help("radius of the capsule in units"))
      .field(DREAD_NAMED(CharacterController, height).help("height of the capsule in units"))
      .field(DREAD_NAMED(CharacterController, skinWidth).help("gap in units kept between the capsule and what it touches"))
      .field(DREAD_NAMED(CharacterController, slopeLimit).help("steepest slope it walks up, in degrees"))
      .field(DREAD_NAMED(CharacterController, stepOffset).help("highest step it climbs, in units"));
}
DREAD_DESCRIBE(CharacterController, "The capsule character mover: moves by sweeping and sliding along solid volumes.")

}  // namespace dread
