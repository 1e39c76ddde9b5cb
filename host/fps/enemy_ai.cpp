#include "host/core/run_context.hpp"
#include "host/core/names.hpp"
#include "host/fps/enemy_ai.hpp"

#include "host/platform/animation.hpp"
#include "host/platform/audio.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"

namespace dread {

// ---- navigation agent -----------------------------------------------------------

void NavMeshAgent::SetDestination(glm::vec3 d) {
  destination = d;
  hasPath = true;
}

void NavMeshAgent::update() {
  if (isStopped || !hasPath) return;
  GameObject& o = gameObject();
  const glm::vec3 to = destination - o.position();
  const float dist = glm::length(to);
  const float step = speed * RunContext::current().time.delta();
  if (dist <= stoppingDistance) return;
  if (dist - stoppingDistance <= step) o.setPosition(destination - to / dist * stoppingDistance);
  else o.setPosition(o.position() + to / dist * step);
}

DREAD_REGISTER(NavMeshAgent) {
  r.field(DREAD_NAMED(NavMeshAgent, speed))
      .field(DREAD_NAMED(NavMeshAgent, stoppingDistance))
      .field(DREAD_NAMED(NavMeshAgent, isStopped))
      .state(DREAD_NAMED(NavMeshAgent, destination))
      .state(DREAD_NAMED(NavMeshAgent, hasPath))
      .op(DREAD_NAMED(NavMeshAgent, Stop))
      .op(DREAD_NAMED(NavMeshAgent, Resume));
}
DREAD_DESCRIBE(NavMeshAgent, "Stand-in navigation agent: walks straight to its destination at speed, without a mesh or collisions.")

// ---- attack -----------------------------------------------------------------------

Sequence NPCAttack::HideFlash() {
  co_await wait(flashTime);
  if (Renderer* r = muzzleFlash.get()) r->setEnabled(false);
}

void NPCAttack::Shoot() {
  ++shots;
  if (Renderer* r = muzzleFlash.get()) {
    r->setEnabled(true);
    startSequence(HideFlash());
  }
  AI* ai = gameObject().getInParents<AI>();
  GameObject& shooter = ai ? ai->gameObject() : gameObject();
  glm::vec3 origin = shooter.position();
  glm::vec3 dir = shooter.forward();
  if (ai) {
    origin += glm::vec3(0.0f, ai->eyeHeight, 0.0f);
    if (GameObject* t = ai->target.get()) {
      glm::vec3 aim = directionOf(t->position() + glm::vec3(0.0f, ai->targetEyeHeight, 0.0f) - origin);
      if (aim != glm::vec3(0.0f)) dir = aim;
    }
  }
  RaycastHit hit;
  if (Physics::Raycast(origin, dir, hit, range, layerMask)) strike(hit, origin, dir);
}

void NPCAttack::strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 dir) {
  GameObject* struck = hit.colliderObject ? hit.colliderObject : hit.object;
  if (!struck) return;
  AI* ai = gameObject().getInParents<AI>();
  GameObject& shooter = ai ? ai->gameObject() : gameObject();
  if (auto* pc = struck->getInParents<PlayerController>()) {
    pc->ApplyDamage(damage);
    return;
  }
  DamageHit h;
  h.damage = damage;
  h.attackDir = dir;
  h.attackerPos = origin;
  h.attacker = &shooter;
  deliverDamage(*struck, h);
}

DREAD_REGISTER(NPCAttack) {
  r.field(DREAD_NAMED(NPCAttack, range))
      .field(DREAD_NAMED(NPCAttack, damage))
      .field(DREAD_NAMED(NPCAttack, layerMask))
      .field(DREAD_NAMED(NPCAttack, muzzleFlash))
      .field(DREAD_NAMED(NPCAttack, flashTime))
      .state(DREAD_NAMED(NPCAttack, shots))
      .op(DREAD_NAMED(NPCAttack, Shoot));
}
DREAD_DESCRIBE(NPCAttack, "The enemy's attack: one shot from its eyes along the line to the target, dealing damage.")

// ---- controller ---------------------------------------------------------------------

namespace {
// While a scene loads, objects later in the file are not active yet; one whose
// own flags and parents' flags are all on is as good as active.
GameObject* switchedOnWithTag(GameObject& o, TagId tag) {
  if (!o.activeSelf()) return nullptr;
  if (o.compareTag(tag)) return &o;
  for (auto& ch : o.children())
    if (GameObject* f = switchedOnWithTag(*ch, tag)) return f;
  return nullptr;
}
}  // namespace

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
  if (!playerBody) playerBody = playerController ? playerController->bodyCapsule() : p->get<CharacterController>();
  if (!weaponHandling) weaponHandling = p->getInChildren<WeaponHandling>(true);
}

void AI::onEnable() {
  GameObject& o = gameObject();
  if (!voice) voice = o.get<AudioSource>();
  if (!agent) agent = o.get<NavMeshAgent>();
  if (!animator) animator = o.getInChildren<Animator>(true);
  if (!attack) attack = o.getInChildren<NPCAttack>(true);
  if (colliders.empty()) {
    std::vector<Collider*> own;
    o.getAllInChildren<Collider>(own, true);
    for (Collider* c : own) colliders.emplace_back(c);
  }
  findPlayer();
  if (NPCRegistry* reg = NPCRegistry::instance()) reg->Register(this);
}

void AI::start() {
  findPlayer();
  startSequence(Think());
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
  playerIsBehind = glm::dot(to, facing) < 0.0f;
}

void AI::onDestroy() {
  if (NPCRegistry* reg = NPCRegistry::find(); reg && reg->isRegistered(this)) reg->Unregister(this);
}

GameObject* AI::chaseTarget() const {
  if (GameObject* t = target.get()) return t;
  return huntPlayer ? playerObj.get() : nullptr;
}

Sequence AI::Think() {
  for (;;) {
    GameObject* chase = chaseTarget();
    if (NavMeshAgent* a = agent.get(); chase && a && a->enabled()) a->SetDestination(chase->position());
    co_await wait(thinkInterval);
  }
}

DREAD_REGISTER(AI) {
  r.field(DREAD_NAMED(AI, provoked))
      .field(DREAD_NAMED(AI, huntPlayer))
      .field(DREAD_NAMED(AI, ignoreFriendlyFire))
      .field(DREAD_NAMED(AI, playerAttacked))
      .state(DREAD_NAMED(AI, playerIsBehind))
      .field(DREAD_NAMED(AI, factionNum))
      .field(DREAD_NAMED(AI, eyeHeight))
      .field(DREAD_NAMED(AI, target))
      .field(DREAD_NAMED(AI, targetEyeHeight))
      .field(DREAD_NAMED(AI, TargetAIComponent))
      .state(DREAD_NAMED(AI, lastAttackTime))
      .field(DREAD_NAMED(AI, playerObj))
      .state(DREAD_NAMED(AI, playerController))
      .state(DREAD_NAMED(AI, playerBody))
      .state(DREAD_NAMED(AI, weaponHandling))
      .field(DREAD_NAMED(AI, voice))
      .field(DREAD_NAMED(AI, agent))
      .field(DREAD_NAMED(AI, animator))
      .field(DREAD_NAMED(AI, attack))
      .field(DREAD_NAMED(AI, colliders))
      .field(DREAD_NAMED(AI, spawned))
      .state(DREAD_NAMED(AI, spawner))
      .field(DREAD_NAMED(AI, thinkInterval));
}
DREAD_DESCRIBE(AI, "The enemy's controller: provocation, faction, target, eyes, navigation agent and attack.")

}  // namespace dread
