/*
 * Runs an enemy from sensing to striking. Enabling it fills empty references and joins the NPC
 * registry; the fixed step then picks a target, refreshes sight and memory, and from these chooses
 * a mode that steers the navigation agent. In attack mode it calls the weapon's attackStep, which
 * paces itself by lastAttack and looks back up the hierarchy for the controller's eyes and target.
 * The last known place and time carry a pursuit across steps without sight, and a heard sound
 * feeds that same memory from outside the step.
 */
#include "host/core/run_context.hpp"
#include "host/core/names.hpp"
#include "host/fps/enemy_ai.hpp"

#include <cmath>

#include "host/platform/animation.hpp"
#include "host/platform/audio.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"

namespace dread {

// These strings must stay equal to the entries of kAIStates, which the registration gives as the
// values of `state`. A new enumerator needs a case here and an entry there, or it reads as
// "patrol".
const char* aiStateName(AIState s) {
  switch (s) {
    case AIState::Patrol: return "patrol";
    case AIState::Investigate: return "investigate";
    case AIState::Chase: return "chase";
    case AIState::Attack: return "attack";
    case AIState::Dead: return "dead";
  }
  return "patrol";
}

namespace {

// True when `o` is `root` or lies anywhere below it, found by walking up the parents. A null `o`
// gives false, so a hit without an object belongs to nobody.
bool within(const GameObject* o, const GameObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// Drops the height, so that distances and facings compare on the ground plane and a slope or step
// does not change them.
glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// Turns `o` about the up axis to face `where`.
void face(GameObject& o, glm::vec3 where) {
  const glm::vec3 to = flat(where - o.position());
  // Straight above, below or at the same spot there is no heading to take, so the old rotation
  // stays.
  if (glm::length(to) < 1e-4f) return;
  // The yaw is measured from +z towards +x: a place due +x gives atan2(1, 0), a quarter turn. The
  // whole rotation is replaced, so pitch and roll are lost.
  o.setRotation(glm::angleAxis(std::atan2(to.x, to.z), glm::vec3(0, 1, 0)));
}

}  // namespace

// ---- attack -----------------------------------------------------------------------

Sequence NPCAttack::HideFlash() {
  // The sequence resumes flashTime later, so the renderer is fetched again after the wait and not
  // carried across it.
  co_await wait(flashTime);
  if (Renderer* r = muzzleFlash.get()) r->setEnabled(false);
}

// Draws from the generator shared by the run. A shot with spread takes two draws and one without
// takes none, so changing that count shifts the numbers later users of the generator get.
float NPCAttack::nextRandom() { return RunContext::current().random.range(-1.0f, 1.0f); }

void NPCAttack::Shoot() {
  ++shots;
  // Stamped before the ray is cast, so a miss uses up the firing interval just as a hit does.
  lastAttack = RunContext::current().time.now();
  if (Renderer* r = muzzleFlash.get()) {
    r->setEnabled(true);
    startSequence(HideFlash());
  }
  // The weapon may sit on a child object; the controller above it supplies the eyes and is
  // credited as shooter. Without one, the weapon's own object and position serve.
  AI* ai = gameObject().getInParents<AI>();
  GameObject& shooter = ai ? ai->gameObject() : gameObject();
  glm::vec3 origin = shooter.position();
  glm::vec3 dir = shooter.forward();
  if (ai) {
    origin = ai->eyes();
    if (GameObject* t = ai->target.get() ? ai->target.get() : ai->chaseTarget()) {
      // The same choice of height as in fixedUpdate's look, so the shot follows the line that
      // sight was tested along.
      const float h = ai->target.get() ? ai->targetEyeHeight : ai->eyeHeightOf(*t);
      glm::vec3 aim = directionOf(t->position() + glm::vec3(0.0f, h, 0.0f) - origin);
      // A zero aim means the target's eyes coincide with the origin; the forward direction set
      // above then stands.
      if (aim != glm::vec3(0.0f)) dir = aim;
    }
  }
  if (spread > 0.0f) {
    // Off the line by up to `spread` degrees, sideways and up or down.
    const glm::vec3 side = directionOf(glm::cross(dir, glm::vec3(0, 1, 0)));
    // Looking straight up or down makes the cross product with the up axis zero, so a fixed x axis
    // stands in for `up`.
    const glm::vec3 up = side == glm::vec3(0.0f) ? glm::vec3(1, 0, 0) : glm::cross(side, dir);
    // Offsets are made on a plane one unit ahead, where an angle becomes its tangent. With spread
    // 2, t is about 0.035, so a = 0.5 moves the direction about 0.017 sideways before it is made
    // unit length again.
    const float t = std::tan(glm::radians(spread));
    const float a = nextRandom(), b = nextRandom();
    dir = directionOf(dir + (side * a + up * b) * t);
  }
  RaycastHit hit;
  if (Physics::Raycast(origin, dir, hit, range, layerMask, QueryTriggers::Ignore)) strike(hit, origin, dir);
}

// Credits the hit to the controller's object, not to the weapon's child object. `strikes` rises
// only when deliverDamage reports more than zero, so a shot into a wall that takes no damage
// counts in `shots` alone.
void NPCAttack::strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 dir) {
  // The object carrying the collider comes first, as it can be a limb below the object the hit
  // reports.
  GameObject* struck = hit.colliderObject ? hit.colliderObject : hit.object;
  if (!struck) return;
  AI* ai = gameObject().getInParents<AI>();
  GameObject& shooter = ai ? ai->gameObject() : gameObject();
  Hit h;
  h.damage = damage;
  h.attackDir = dir;
  h.attackerPos = origin;
  h.attacker = &shooter;
  if (deliverDamage(*struck, h) > 0) ++strikes;
}

// Begins a swing and leaves the blow to SwingStrike. The `swinging` flag keeps a second call, from
// attackStep or from outside, from starting an overlapping sequence.
void NPCAttack::Swing() {
  if (swinging) return;
  ++swings;
  swinging = true;
  lastAttack = RunContext::current().time.now();
  startSequence(SwingStrike());
}

// Decides the blow at the end of the wind-up from the situation at that moment. The target is
// asked for anew, so it can differ from the one the swing began against, and none of the early
// exits counts as a strike.
Sequence NPCAttack::SwingStrike() {
  co_await wait(windUp);
  // Cleared before the checks below, since a swing that ends in an early exit must still let the
  // next one begin.
  swinging = false;
  AI* ai = gameObject().getInParents<AI>();
  // The controller may have died during the wind-up, and then the blow is dropped.
  if (!ai || !ai->alive) co_return;
  GameObject* t = ai->chaseTarget();
  if (!t) co_return;
  GameObject& self = ai->gameObject();
  const glm::vec3 to = flat(t->position() - self.position());
  // The flat distance matches the one fixedUpdate compares with the reach, so a height difference
  // does not shorten the swing.
  const float d = glm::length(to);
  // Still within reach, in front (a half circle) and in sight: backing away in time avoids it.
  if (d > reach || (d > 1e-4f && glm::dot(to / d, directionOf(flat(self.forward()))) < 0.0f)) co_return;
  // canSee also applies the view cone and view distance, so a narrow viewAngle limits the swing
  // further than the half circle above.
  if (!ai->canSee(*t, ai->target.get() ? ai->targetEyeHeight : ai->eyeHeightOf(*t))) co_return;
  Hit h;
  h.damage = damage;
  h.attackDir = directionOf(to);
  h.attackerPos = ai->eyes();
  h.attacker = &self;
  if (deliverDamage(*t, h) > 0) ++strikes;
}

// Called on each step spent in attack mode; the time since lastAttack decides whether anything
// happens. As lastAttack starts at -1e9, the first attack comes at once.
void NPCAttack::attackStep(GameObject&, float) {
  const double now = RunContext::current().time.now();
  if (melee) {
    // The interval runs from start to start: with windUp 0.5 and swingInterval 1.2 the blow lands
    // at 0.5 and the next swing begins at 1.2. The 1e-6 keeps rounding in the time from delaying
    // it by a whole step.
    if (!swinging && now - lastAttack + 1e-6 >= swingInterval) Swing();
    return;
  }
  // A fireRate of 4 gives a shot each 0.25 seconds. Zero or less holds fire and keeps the division
  // from being reached.
  if (fireRate > 0.0f && now - lastAttack + 1e-6 >= 1.0 / fireRate) Shoot();
}

DREAD_REGISTER(NPCAttack) {
  r.fields(DREAD_NAMED(Self, range).help("reach of the shot in units"),
           DREAD_NAMED(Self, damage).help("hit points taken from the target by a shot"),
           DREAD_NAMED(Self, fireRate).help("shots a second while it attacks"),
           DREAD_NAMED(Self, spread).help("largest angle a shot strays from the line to the target, in degrees"),
           DREAD_NAMED(Self, layerMask).help("the layers the shot can hit (a bit per layer)"),
           DREAD_NAMED(Self, muzzleFlash).help("the flash shown at each shot"),
           DREAD_NAMED(Self, flashTime).help("seconds the muzzle flash shows"),
           DREAD_NAMED(Self, melee).help("it swings at the target instead of shooting"),
           DREAD_NAMED(Self, reach).help("how near the target must be for a swing, in units"),
           DREAD_NAMED(Self, windUp).help("seconds from the start of a swing to its strike"),
           DREAD_NAMED(Self, swingInterval).help("seconds from one swing to the next"))
      .states(DREAD_NAMED(Self, shots).help("number of shots fired"),
              DREAD_NAMED(Self, swings).help("number of swings begun"),
              DREAD_NAMED(Self, strikes).help("number of shots and swings that reached something that takes damage"),
              DREAD_NAMED(Self, swinging).help("a swing has begun and not yet struck"))
      .op(DREAD_NAMED(Self, Shoot))
      .op(DREAD_NAMED(Self, Swing));
}
DREAD_DESCRIBE(NPCAttack,
               "The enemy's attack: shots from its eyes at the target (fireRate a second, within spread degrees, range "
               "long, damage each), or with melee a swing that strikes after windUp if the target is still within reach.")

// ---- controller ---------------------------------------------------------------------

namespace {
// While a scene loads, objects later in the file are not active yet; one whose
// own flags and parents' flags are all on is as good as active.
GameObject* switchedOnWithTag(GameObject& o, TagId tag) {
  // A switched-off object ends the search of its whole branch, because nothing below it can be
  // active either.
  if (!o.activeSelf()) return nullptr;
  if (o.compareTag(tag)) return &o;
  for (auto& ch : o.children())
    if (GameObject* f = switchedOnWithTag(*ch, tag)) return f;
  return nullptr;
}
}  // namespace

// Fills only what is empty, so references set beforehand are kept and repeated calls are harmless
// to them. The scene's own search goes first; the walk from the roots covers a player that is not
// active yet.
void AI::findPlayer() {
  if (!playerObj) {
    Scene* s = gameObject().scene();
    GameObject* p = s ? s->findFirstWithTag(playerTag()) : nullptr;
    if (s && !p)
      for (auto& root : s->roots())
        if ((p = switchedOnWithTag(*root, playerTag()))) break;
    if (p) playerObj = p;
  }
  GameObject* p = playerObj.get();
  if (!p) return;
  if (!playerController) playerController = p->getInParents<PlayerController>();
  // With a controller, its bodyCapsule is used; otherwise the capsule must sit on the player
  // object itself.
  if (!playerBody) playerBody = playerController ? playerController->bodyCapsule() : p->get<CharacterController>();
  if (!weaponHandling) weaponHandling = p->getInChildren<WeaponHandling>(true);
}

void AI::onEnable() {
  GameObject& o = gameObject();
  if (!voice) voice = o.get<AudioSource>();
  if (!agent) agent = o.get<NavMeshAgent>();
  if (!animator) animator = o.getInChildren<Animator>(true);
  if (!attack) attack = o.getInChildren<NPCAttack>(true);
  // Collected only into an empty list, so enabling again does not add the same volumes twice and a
  // list set by hand is left as it is.
  if (colliders.empty()) {
    std::vector<Collider*> own;
    o.getAllInChildren<Collider>(own, true);
    for (Collider* c : own) colliders.emplace_back(c);
  }
  findPlayer();
  if (NPCRegistry* reg = NPCRegistry::instance()) reg->Register(this);
}

void AI::start() {
  // A second chance for a player that could not be found when this object was enabled.
  findPlayer();
  // Controllers look at their own phase of the interval, by their place in the registry.
  const NPCRegistry* reg = NPCRegistry::find();
  int place = 0;
  if (reg)
    for (size_t i = 0; i < reg->npcs.size(); ++i)
      if (reg->npcs[i].get() == this) place = static_cast<int>(i);
  const float step = RunContext::current().time.fixedDeltaTime;
  // With lookInterval 0.1 and steps of 0.02 there are 5 phases, so place 7 takes phase 2 and
  // nextLook_ lies 0.04 seconds ahead. At least one phase is kept, as the remainder below cannot
  // divide by zero.
  const int phases = step > 0.0f ? std::max(1, static_cast<int>(lookInterval / step)) : 1;
  nextLook_ = RunContext::current().time.now() + step * static_cast<float>(place % phases);
}

void AI::update() {
  GameObject* p = playerObj.get();
  if (!p) {
    playerIsBehind = false;
    return;
  }
  glm::vec3 to = p->position() - gameObject().position();
  glm::vec3 facing = gameObject().forward();
  to.y = 0.0f;
  facing.y = 0.0f;
  // The sign of the flat dot product is enough, so neither vector is normalised. A player exactly
  // to the side gives 0 and does not count as behind.
  playerIsBehind = glm::dot(to, facing) < 0.0f;
}

void AI::onDestroy() {
  // Checks membership first, so an enemy the registry has already let go is not unregistered
  // again.
  if (NPCRegistry* reg = NPCRegistry::find(); reg && reg->isRegistered(this)) reg->Unregister(this);
}

// An own target wins without regard to the player flags. A player without a known controller
// cannot be judged dead and remains a possible target.
GameObject* AI::chaseTarget() const {
  if (GameObject* t = target.get()) return t;
  GameObject* p = playerObj.get();
  if (!p || (playerController && playerController->dead)) return nullptr;
  return huntPlayer || attacksPlayer || playerAttacked ? p : nullptr;
}

glm::vec3 AI::eyes() const { return gameObject().position() + glm::vec3(0.0f, eyeHeight, 0.0f); }

float AI::eyeHeightOf(const GameObject& who) const {
  // A capsule 2 units high puts the aim 0.5 above the player's position; without a capsule the ray
  // aims at the position itself.
  if (&who == playerObj.get()) return playerBody ? 0.25f * playerBody->height : 0.0f;
  if (const AI* other = who.get<AI>()) return other->eyeHeight;
  return 0.0f;
}

// Tests run from cheap to costly: distance, then cone, then rays. The distance includes height
// while the cone is flat, so a target high above can still be inside the cone.
bool AI::canSee(GameObject& who, float eyeHeightOfWho) const {
  const glm::vec3 from = eyes();
  const glm::vec3 to = who.position() + glm::vec3(0.0f, eyeHeightOfWho, 0.0f);
  const glm::vec3 line = to - from;
  const float distance = glm::length(line);
  if (distance > viewDistance) return false;
  if (distance < 1e-4f) return true;
  const glm::vec3 flatLine = flat(line), facing = flat(gameObject().forward());
  // A target directly overhead or a vertical facing has no flat direction to compare, so the cone
  // test is skipped.
  if (glm::length(flatLine) > 1e-4f && glm::length(facing) > 1e-4f) {
    const float cosine = glm::dot(glm::normalize(flatLine), glm::normalize(facing));
    // The cone is split evenly about the facing: 120 degrees allows 60 to either side, so a cosine
    // below 0.5 is out of view.
    if (cosine < std::cos(glm::radians(std::clamp(viewAngle, 0.0f, 360.0f) * 0.5f))) return false;
  }
  const glm::vec3 dir = line / distance;
  glm::vec3 origin = from;
  float left = distance;
  // Own limbs do not hide the target: the ray goes on past them (a few at most).
  for (int i = 0; i < 4; ++i) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, hit, left, sightMask, QueryTriggers::Ignore)) return true;
    const GameObject* struck = hit.colliderObject ? hit.colliderObject : hit.object;
    if (within(struck, who)) return true;
    if (!within(struck, gameObject())) return false;
    // The next ray starts 0.01 beyond the own limb, so it does not meet the same surface again,
    // and the remaining length shrinks by the same step.
    const float step = hit.distance + 0.01f;
    origin += dir * step;
    left -= step;
    if (left <= 0.0f) return true;
  }
  return false;
}

void AI::Hear(glm::vec3 where) {
  // Only one with someone to turn on listens.
  if (!alive || !isActiveAndEnabled() || !chaseTarget()) return;
  if (glm::length(where - gameObject().position()) > hearingRadius) return;
  // A chase or attack already has fresher knowledge of the target, which a sound must not
  // overwrite.
  if (mode == AIState::Chase || mode == AIState::Attack) return;
  lastKnownPosition = where;
  lastKnownTime = static_cast<float>(RunContext::current().time.now());
  // The place and time stored above keep fixedUpdate investigating for memoryTime; without them
  // the next step could fall back to patrol.
  setMode(AIState::Investigate);
  sendAgent(where, true);
}

// Keeps `mode` and its published name `state` together, so mode changes should go through here.
void AI::setMode(AIState m) {
  if (m == mode) return;
  mode = m;
  state = aiStateName(m);
}

// Limits new destinations to one per thinkInterval, unless `now` is set for a sudden change such
// as a noise or the next waypoint. An urgent send restarts the interval too. A stopped agent is
// resumed before it gets its destination.
void AI::sendAgent(glm::vec3 where, bool now) {
  NavMeshAgent* a = agent.get();
  if (!a || !a->enabled()) return;
  const double t = RunContext::current().time.now();
  if (!now && t + 1e-6 < nextThink_) return;
  nextThink_ = t + thinkInterval;
  if (a->isStopped) a->Resume();
  a->SetDestination(where);
}

void AI::fixedUpdate() {
  if (!alive) {
    // The mode check makes the shutdown run once, though a dead enemy still gets this call.
    if (mode != AIState::Dead) {
      setMode(AIState::Dead);
      seesTarget = false;
      if (NavMeshAgent* a = agent.get()) a->Stop();
    }
    return;
  }
  const float now = static_cast<float>(RunContext::current().time.now());
  GameObject* t = chaseTarget();
  if (GameObject* own = target.get(); own && (!own->activeInHierarchy() || own->destroyRequested() ||
                                              (TargetAIComponent && !TargetAIComponent->alive))) {
    // The target died or went: back to the player rule.
    target.reset();
    TargetAIComponent.reset();
    t = chaseTarget();
  }
  // It looks every `lookInterval` (each controller at its own phase, so that a
  // crowd's rays spread over the steps); a new target is looked at at once.
  const double stepNow = RunContext::current().time.now();
  // Comparing with the last target looked at keeps seesTarget from describing someone else after a
  // switch of targets.
  if (t != lookedAt_.get() || stepNow + 1e-6 >= nextLook_) {
    lookedAt_ = t;
    nextLook_ = stepNow + std::max(lookInterval, 0.0f);
    seesTarget = t && canSee(*t, target.get() ? targetEyeHeight : eyeHeightOf(*t));
  }
  // Hit with a target: it knows where the target stood.
  if (lastAttackTime != seenLastAttackTime_) {
    seenLastAttackTime_ = lastAttackTime;
    if (t) {
      lastKnownPosition = t->position();
      lastKnownTime = now;
    }
  }
  // Hunting refreshes the memory without sight, so it does not run out while the player remains
  // the target.
  if (t && (seesTarget || (huntPlayer && t == playerObj.get()))) {
    lastKnownPosition = t->position();
    lastKnownTime = now;
  }
  NavMeshAgent* a = agent.get();
  NPCAttack* weapon = attack.get();
  if (t && seesTarget) {
    const float distance = glm::length(flat(t->position() - gameObject().position()));
    // A gun opens up at 0.8 of its range: 50 units means from 40 inward, leaving room for the
    // target to step back. A melee attacker starts at its full reach.
    if (weapon && weapon->enabled() && distance <= weapon->attackReach() * (weapon->melee ? 1.0f : 0.8f)) {
      setMode(AIState::Attack);
      // A gun holds its ground; a melee attacker closes in to well inside its reach.
      if (a && (!weapon->melee || distance <= weapon->reach * 0.8f)) {
        if (!a->isStopped) a->Stop();
      } else if (a) {
        sendAgent(t->position(), false);
      }
      face(gameObject(), t->position());
      weapon->attackStep(*t, distance);
      return;
    }
    setMode(AIState::Chase);
    sendAgent(t->position(), false);
    return;
  }
  // With memoryTime 5, a target last known at 12 seconds is sought until 17. The initial
  // lastKnownTime of -1e9 keeps a new enemy from searching for a target it has not noticed.
  if (t && now - lastKnownTime <= memoryTime) {
    setMode(huntPlayer && t == playerObj.get() ? AIState::Chase : AIState::Investigate);
    sendAgent(lastKnownPosition, false);
    return;
  }
  // Patrol: waypoints in turn; without any it stands where it is.
  if (mode != AIState::Patrol) {
    setMode(AIState::Patrol);
    // Without waypoints nothing below would replace the destination left over from the pursuit, so
    // the agent is halted here.
    if (a && waypoints.empty()) a->Stop();
  }
  if (waypoints.empty() || !a) return;
  // The list may have become shorter since the index was set; clamping keeps the access below in
  // range.
  waypointIndex = std::clamp(waypointIndex, 0, static_cast<int32_t>(waypoints.size()) - 1);
  GameObject* wp = waypoints[static_cast<size_t>(waypointIndex)].get();
  if (!wp) {
    // A waypoint that went is passed over, with one line the first time.
    if (!warnedWaypoint_)
      RunContext::current().warn("AI on " + gameObject().path() + ": waypoint " + std::to_string(waypointIndex) +
                                 " of waypoints is not set or was destroyed; it is passed over");
    warnedWaypoint_ = true;
    waypointIndex = (waypointIndex + 1) % static_cast<int32_t>(waypoints.size());
    return;
  }
  // The arrival radius stays 0.2 above the agent's stopping distance, or an agent that halts there
  // would not count as arrived. A stoppingDistance of 0 gives 0.5, and 1 gives 1.2.
  const float close = std::max(a->stoppingDistance, 0.3f) + 0.2f;
  if (glm::length(flat(wp->position() - gameObject().position())) <= close) {
    waypointIndex = (waypointIndex + 1) % static_cast<int32_t>(waypoints.size());
    if (GameObject* next = waypoints[static_cast<size_t>(waypointIndex)].get()) sendAgent(next->position(), true);
  } else if (!a->hasPath || a->isStopped) {
    sendAgent(wp->position(), false);
  }
}

// The values of `state`, as aiStateName writes them.
constexpr const char* kAIStates[] = {"patrol", "investigate", "chase", "attack", "dead"};

DREAD_REGISTER(AI) {
  r.field(DREAD_NAMED(Self, provoked).help("a blow has turned it on its attacker; later blows do not change the target"))
      .field(DREAD_NAMED(Self, huntPlayer).help("it always knows where the player is and chases them, seen or not"))
      .field(DREAD_NAMED(Self, ignoreFriendlyFire).help("blows from the player do not provoke it"))
      .field(DREAD_NAMED(Self, playerAttacked).help("the player provoked it, so it turns on the player even without attacksPlayer"))
      .state(DREAD_NAMED(Self, playerIsBehind).help("kept each frame: the player stands behind the facing"))
      .field(DREAD_NAMED(Self, factionNum).help("its side: a blow from an enemy of another faction provokes it, one of its own does not"))
      .field(DREAD_NAMED(Self, eyeHeight).help("height of its eyes above its origin, in units"))
      .field(DREAD_NAMED(Self, target).help("what it attacks instead of the player, set when another character provokes it; empty: the player rule"))
      .field(DREAD_NAMED(Self, targetEyeHeight).help("height of the target's eyes above its origin, in units, where the sight ray aims"))
      .field(DREAD_NAMED(Self, TargetAIComponent).help("the controller of the target, so that the target's death is noticed"))
      .state(DREAD_NAMED(Self, lastAttackTime).help("game time of the last hit taken"))
      .field(DREAD_NAMED(Self, playerObj).help("the player; the object tagged \"Player\" when empty"))
      .state(DREAD_NAMED(Self, playerController).help("the player's controller, found from playerObj"))
      .state(DREAD_NAMED(Self, playerBody).help("the player's capsule, found from playerObj; the sight ray aims a quarter of its height up"))
      .state(DREAD_NAMED(Self, weaponHandling).help("the player's weapon, found when enabled"))
      .field(DREAD_NAMED(Self, voice).help("the enemy's voice, stopped when it dies; the own object's AudioSource when empty"))
      .field(DREAD_NAMED(Self, agent).help("the navigation agent it walks with; the own object's when empty"))
      .field(DREAD_NAMED(Self, animator).help("the enemy's animator, told when it walks, attacks and dies"))
      .field(DREAD_NAMED(Self, attack).help("its attack; the first NPCAttack of its hierarchy when empty"))
      .field(DREAD_NAMED(Self, colliders).help("every volume of the own hierarchy when empty"))
      .field(DREAD_NAMED(Self, spawned).help("it was made by an NPCSpawner, which is told of its death"))
      .state(DREAD_NAMED(Self, spawner).help("the spawner that made it"))
      .field(DREAD_NAMED(Self, thinkInterval).help("seconds between new destinations for its agent while it follows a moving place"))
      .fields(DREAD_NAMED(Self, attacksPlayer).help("whether it turns on the player on sight"),
              DREAD_NAMED(Self, viewAngle).help("width of its view cone about its forward, in degrees (0 to 360)"),
              DREAD_NAMED(Self, viewDistance).help("how far it sees, in units"),
              DREAD_NAMED(Self, sightMask).help("layer mask of what blocks its sight (walls, closed doors)"),
              DREAD_NAMED(Self, hearingRadius).help("how near a shot must be to be heard, in units"),
              DREAD_NAMED(Self, memoryTime).help("seconds it goes on looking for a target it no longer sees"),
              DREAD_NAMED(Self, waypoints).help("the objects it patrols between in turn; empty: it stands where it is"),
              DREAD_NAMED(Self, lookInterval).help("seconds between its looks for the target"))
      .states(DREAD_NAMED(Self, state).help("what it is doing now").oneOf(kAIStates),
              DREAD_NAMED(Self, seesTarget).help("it saw its target at its last look"),
              DREAD_NAMED(Self, lastKnownPosition).help("where it last knew its target to be, in the world"),
              DREAD_NAMED(Self, lastKnownTime).help("game time, in seconds, when it last knew where its target was"),
              DREAD_NAMED(Self, waypointIndex).help("the waypoint it patrols towards, counted from 0"),
              DREAD_NAMED(Self, alive).help("false once the registry has let it go at its death"));
}
DREAD_DESCRIBE(AI,
               "The enemy's controller: sees within viewAngle and viewDistance, hears shots within hearingRadius, "
               "patrols its waypoints, investigates, chases and attacks its target (the player on sight with "
               "attacksPlayer), and forgets after memoryTime.")

}  // namespace dread
