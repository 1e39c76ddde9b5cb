/*
 * Takes a character from its first blow to a dissolved body. ApplyDamage is the entry: it may turn
 * the AI on the attacker, lowers the hit points and, once they are gone, raises the events and
 * picks a death. With at most one limb body Die runs, swapping in a corpse where one is set; with
 * more, RagDollDie marks the ragdoll and update hands the limbs to physics. The last blow is kept
 * in members, because the push is worked out later. While hit points are at zero or below, update
 * also drives the dissolve.
 */
#include "enemies/character_damage.hpp"

#include "host/core/gameobject.hpp"
#include "host/fps/arrow_object.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/one_shot_sound.hpp"
#include "host/fps/player_controller.hpp"
#include "host/fps/weapon_pickup.hpp"
#include "host/platform/animation.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace {

const char* const kDissolveAmount = "_DissolveAmount";
// The ratio is taken before the blow lands. From 100 points a blow of 40 leaves 60 and does not
// provoke; the next blow finds 0.6 and can.
constexpr float kProvokeRatio = 0.65f;
// Multiplies a stab from behind: a blow of 5 on 100 points takes 160 and ends far below zero, so
// death is tested as zero or less, not as equal to zero.
constexpr float kBackstabFactor = 32.0f;
constexpr float kBlastDepth = 2.5f;  // explosions push away from this far below the blast
constexpr float kCorpseCastRadius = 0.2f;
constexpr float kCorpseCastLength = 750.0f;
constexpr float kCorpsePush = 10.0f;
constexpr float kGunDropAhead = 0.45f;

// Aiming away from a point under the blast gives the push a lift. For a blast 5 m to the side at
// the character's own height, the direction rises 2.5 for 5 outward.
glm::vec3 belowBlast(glm::vec3 blast) { return blast - glm::vec3(0.0f, kBlastDepth, 0.0f); }

// The pieces of an AI controller that a character may lack: a voiceless,
// unanimated or unarmed character still dies, so these steps are skipped.
template <class T>
T* part(const Ref<T>& r) {
  return r.get();
}

}  // namespace

void CharacterDamage::onEnable() {
  GameObject& o = gameObject();
  myTransform = &o;
  RemoveBodyComponent = o.get<RemoveBody>();
  // The remover is switched on at death; a character enabled again after its
  // death keeps the remover that its death switched on.
  if (removeBody && hitPoints > 0.0f)
    if (RemoveBody* rb = RemoveBodyComponent.get()) rb->setEnabled(false);
  if (!AIComponent) AIComponent = o.get<AI>();
  // Provocation is measured from here, so a character enabled again with 40 points left is
  // provoked below 26 of them, not below 65.
  initialHitPoints = hitPoints;
  std::vector<Rigidbody*> found;
  o.getAllInChildren(found, true);
  // Without this a second enabling would list the limbs twice, and a single body counted twice
  // would pass for a ragdoll.
  bodies.clear();
  // Arrows stuck in the character carry bodies of their own; they are not limbs.
  for (Rigidbody* b : found)
    if (!b->gameObject().get<ArrowObject>()) bodies.emplace_back(b);
}

void CharacterDamage::ApplyDamage(const Hit& hit) {
  const auto& [damage, attackDir, attackerPos, attacker, isPlayer, isExplosion, hitBody, bodyForce] = hit;
  // hitPoints is already at or below zero when the events are raised, so a further blow, even one
  // dealt by an event's operation, cannot start a second death.
  if (hitPoints <= 0.0f) return;
  AI& ai = *AIComponent;

  // Provocation, by the ratio before this hit.
  if (!ai.provoked && !ai.huntPlayer && hitPoints / initialHitPoints < kProvokeRatio && attacker && !isExplosion) {
    if (isPlayer) {
      if (!ai.ignoreFriendlyFire) {
        ai.target = ai.playerObj.require();
        ai.targetEyeHeight = 0.25f * ai.playerBody->height;
        ai.TargetAIComponent.reset();
        ai.playerAttacked = true;
        ai.provoked = true;
      }
    } else if (AI* other = attacker->get<AI>(); other && other->factionNum != ai.factionNum) {
      ai.target = attacker;
      ai.TargetAIComponent = other;
      ai.provoked = true;
      ai.targetEyeHeight = other->eyeHeight;
    }
  }

  // Hit points. A player without a weapon has no melee to stab with.
  if (hitPoints - damage > 0.0f) {
    const WeaponHandling* weapon = ai.playerIsBehind ? part(ai.weaponHandling) : nullptr;
    if (weapon && (weapon->meleeSwingDelay > 0.0f || weapon->meleeActive)) {
      hitPoints -= kBackstabFactor * damage;
      if (sloMoBackstab) ai.playerController->SlowMotion(sloMoBackstabTime);
    } else {
      hitPoints -= damage;
    }
  } else {
    hitPoints = 0.0f;
  }

  // Recorded before the events and the death, because pushCorpse and ApplyForce take the push from
  // these members and not from the hit.
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  explosionCheck = isExplosion;
  ai.lastAttackTime = static_cast<float>(Time::time());
  if (hitPoints > 0.0f) return;

  onDie.raise();
  if (isPlayer) onKilledByPlayer.raise();
  if (AudioSource* voice = part(ai.voice)) voice->Stop();

  // Drawn on every death, so the run's random sequence does not depend on who killed.
  const float r = RunRandom::value();
  if (sloMoDeathChance >= r && isPlayer) ai.playerController->SlowMotion(sloMoDeathTime);

  // One body alone is no ragdoll. The ragdollActive test keeps a ragdoll already begun from being
  // started again.
  if (bodies.size() <= 1) Die();
  else if (!ragdollActive) RagDollDie(hitBody, bodyForce);
}

void CharacterDamage::playDieSound() {
  if (!dieSound) return;
  PlayClipAt(dieSound, myTransform->position(), OneShotSound{});  // full volume, positional, 1 to 500 m
}

void CharacterDamage::unregister() {
  AI& ai = *AIComponent;
  if (NPCRegistry* reg = NPCRegistry::instance()) reg->Unregister(&ai);
  if (ai.spawned)
    if (NPCSpawner* sp = ai.spawner.get()) sp->Unregister(&ai);
}

// Acts on whatever RemoveBodyComponent points to at that moment: the character's own remover, or
// the corpse's after Die has moved the reference.
void CharacterDamage::applyRemoverRule() {
  RemoveBody* rb = RemoveBodyComponent.get();
  if (!rb) return;
  if (removeBody) {
    rb->setEnabled(true);
    rb->bodyStayTime = bodyStayTime;
  } else {
    rb->setEnabled(false);
  }
}

// Without a player capsule (a level with no walking player) there is nothing to exclude.
void CharacterDamage::ignorePlayerCapsule(Collider& c) {
  if (CharacterController* capsule = AIComponent->playerBody.get()) Physics::IgnoreCollision(c, *capsule);
}

void CharacterDamage::Die() {
  playDieSound();
  unregister();
  AI& ai = *AIComponent;
  if (NavMeshAgent* agent = part(ai.agent)) agent->Stop();
  ai.stopAllSequences();

  if (!deadReplacement) {
    // The character stays as its own body: its own remover takes the rule a
    // corpse's would, or with `removeBody` the body (and its tag) would stay for good.
    applyRemoverRule();
    return;
  }

  GameObject& self = *myTransform;
  ArrowObject::ReleaseAllIn(self);

  GameObject& corpse = Objects::Instantiate(*deadReplacement.root, self.position(), self.rotation());
  dead = &corpse;
  // From here on the remover is the corpse's; for a corpse without one applyRemoverRule returns
  // with nothing done.
  RemoveBodyComponent = corpse.get<RemoveBody>();
  CopyTransformsRecurse(self, corpse);

  std::vector<Collider*> colliders;
  corpse.getAllInChildren(colliders, true);
  for (Collider* c : colliders) ignorePlayerCapsule(*c);
  Physics::SyncTransforms();  // the push's cast must meet the corpse in its copied pose

  pushCorpse(corpse);
  applyRemoverRule();

  GameObject* gone = &self;
  if (notParent) {
    if (self.parent()) gone = self.parent();
    else Debug::LogWarning("CharacterDamage on " + self.path() + ": notParent, but the character has no parent; it goes itself");
  }
  Objects::Destroy(*gone);
}

// Sweeps a sphere from the attacker along the blow to find the body it would strike, and pushes
// that one alone. In the fallback an explosion pushes each limb, another blow only a limb named
// Chest. Must run before the character is destroyed, since its position is read here.
void CharacterDamage::pushCorpse(GameObject& corpse) {
  const glm::vec3 here = myTransform->position();
  RaycastHit hit;
  if (Physics::SphereCast(attackerPos2, kCorpseCastRadius, attackDir2, hit, kCorpseCastLength, raymask) &&
      hit.rigidbody && attackDir2.x != 0.0f) {
    hit.rigidbody->AddForce(attackDir2 * kCorpsePush, ForceMode::Impulse);
    return;
  }
  std::vector<Rigidbody*> limbs;
  corpse.getAllInChildren(limbs, true);
  std::vector<Ref<Rigidbody>> refs(limbs.begin(), limbs.end());
  for (auto& limb : refs) {
    Rigidbody* b = limb.get();
    if (!b) continue;
    if (explosionCheck) {
      // Drawn anew for each limb. The direction is the same for them all, being taken from the
      // character's position, so only the strength differs between limbs.
      const float magnitude = RunRandom::Range(4.5f, 7.5f);
      b->AddForce(directionOf(here - belowBlast(attackerPos2)) * magnitude, ForceMode::Impulse);
    } else if (b->gameObject().name() == "Chest") {
      b->AddForce(directionOf(here - attackerPos2) * kCorpsePush, ForceMode::Impulse);
    }
  }
}

// Walks the corpse's tree and looks up each child by name in the character's, so extra parts of
// the character are ignored. A corpse child without a namesake is skipped together with its own
// children. A parent is set before its children, so that its move cannot carry off a child already
// placed.
void CharacterDamage::CopyTransformsRecurse(GameObject& src, GameObject& dst) {
  dst.setPosition(src.position());
  dst.setRotation(src.rotation());
  for (auto& child : dst.children())
    if (GameObject* namesake = src.child(child->name())) CopyTransformsRecurse(*namesake, *child);
}

// Only prepares the fall: it stops the AI, agent, attack and animator and sets ragdollActive. The
// limbs are not released until update sees that flag and calls handOverToPhysics.
void CharacterDamage::RagDollDie(Rigidbody* hitBody, float /*bodyForce: the push comes from attackForce*/) {
  playDieSound();
  unregister();
  AI& ai = *AIComponent;
  if (Animator* anim = part(ai.animator)) anim->setEnabled(false);
  ragdollActive = true;
  if (NPCAttack* attack = part(ai.attack)) {
    if (Renderer* flash = attack->muzzleFlash.get()) flash->setEnabled(false);
    attack->setEnabled(false);
  }
  ai.stopAllSequences();
  if (NavMeshAgent* agent = part(ai.agent)) agent->setEnabled(false);
  ai.setEnabled(false);
  startSequence(ApplyForce(hitBody));
  applyRemoverRule();
}

// The limb is passed as a Ref by value because the sequence outlives the call that started it; the
// body is looked up after the wait, when it may be gone.
Sequence CharacterDamage::ApplyForce(Ref<Rigidbody> body) {
  // Leaves time for update to make the limbs non-kinematic, since a kinematic body does not answer
  // to an impulse.
  co_await wait(0.02);
  if (explosionCheck) {
    const glm::vec3 from = belowBlast(attackerPos2);
    const glm::vec3 here = myTransform->position();
    for (auto& limb : bodies) {
      Rigidbody* b = limb.get();
      if (!b) continue;
      const float magnitude = RunRandom::Range(2.5f, 4.5f);
      b->AddForce(directionOf(here - from) * magnitude, ForceMode::Impulse);
    }
  } else if (Rigidbody* b = body.get()) {
    b->AddForce(attackDir2 * attackForce, ForceMode::Impulse);
  }
}

// Three jobs in order: the dissolve of the dead, the holding of a living ragdoll to its animation,
// and the handover after a ragdoll death. The last two need at least two bodies.
void CharacterDamage::update() {
  if (hitPoints <= 0.0f) {
    // dissolve() creates the material before its wait, and the non-null pointer keeps later frames
    // from starting a second dissolve. The amount grows by a fifth each second, so 0 to 1 takes 5
    // seconds.
    if (dissolveMaterial)
      dissolveMaterial->SetFloat(kDissolveAmount, dissolveMaterial->GetFloat(kDissolveAmount) + Time::deltaTime() / 5.0f);
    else
      startSequence(dissolve());
  }
  if (bodies.size() < 2) return;

  // Living state, set up once: kinematic limbs follow the animator instead of falling.
  // ragdollState then bars the repeat.
  if (!ragdollActive && !ragdollState) {
    for (auto& limb : bodies)
      if (Rigidbody* b = limb.get()) b->setKinematic(true);
    if (Animator* anim = part(AIComponent->animator)) anim->setEnabled(true);
    if (GameObject* gun = gunObj.get()) {
      gun->SetActive(true);
      if (GameObject* inst = gunInst.get()) Objects::Destroy(*inst);
    }
    ragdollState = true;
  }

  if (ragdollActive && !ragdollHandedOver) handOverToPhysics();
}

// Undoes the living state set up in update. The animator goes off before the limbs are freed, or
// it could go on posing them against the physics.
void CharacterDamage::handOverToPhysics() {
  ragdollHandedOver = true;  // once, even if a step below stops on a content fault
  AI& ai = *AIComponent;
  if (Animator* anim = part(ai.animator)) anim->setEnabled(false);
  // Set before the limbs are freed, so that the falling body does not shove the player.
  if (CharacterController* capsule = ai.playerBody.get(); capsule && capsule->gameObject().activeInHierarchy())
    for (auto& c : ai.colliders)
      if (Collider* col = c.get()) Physics::IgnoreCollision(*col, *capsule);
  for (auto& limb : bodies)
    if (Rigidbody* b = limb.get()) b->setKinematic(false);
  if (gunObj) dropWeapon();
  ragdollState = false;
}

void CharacterDamage::dropWeapon() {
  GameObject& gun = *gunObj;
  gun.SetActive(false);
  GameObject& pickup = Objects::Instantiate(*gunItem.root, gun.position(), gun.rotation());
  gunInst = &pickup;
  // The pickup appears close to the body; without this the two could push each other apart.
  if (Collider* pickupCollider = pickup.getInChildren<Collider>(true))
    for (auto& c : AIComponent->colliders)
      if (Collider* col = c.get()) Physics::IgnoreCollision(*col, *pickupCollider);
  pickup.setRotation(pickup.rotation() * eulerDegrees(gunItemRotation));
  pickup.setPosition(pickup.position() + myTransform->forward() * kGunDropAhead);
  if (gunStayTime > 0.0f)
    if (WeaponPickup* wp = pickup.get<WeaponPickup>()) wp->StartDestroyAfter(gunStayTime);
}

// Makes a material for this character alone, so that its dissolve does not show on others, then
// waits and puts it on the meshes.
Sequence CharacterDamage::dissolve() {
  dissolveMaterial = Material::Create(dissolveShader);
  // Present from the start (it reads 0 all the same), so that the frames of the wait, which raise
  // it, add no property.
  dissolveMaterial->SetFloat(kDissolveAmount, 0.0f);
  co_await wait(dissolveDelay);
  Material& m = *dissolveMaterial;
  if (!meshes.empty()) {
    const Material* current = meshes.front()->sharedMaterial();
    m.setMainTexture(current ? current->mainTexture() : nullptr);
  }
  m.SetTexture("_NormalMap", normalMap);
  m.SetTexture("_DissolveMap", dissolveMap);
  m.SetColor("_DissolveColor", dissolveColor);
  // update has been raising the amount during the wait: after a delay of 2 s it stands near 0.4.
  // Back to 0, so the body starts whole.
  m.SetFloat(kDissolveAmount, 0.0f);
  m.SetFloat("_DissolveWidth", 0.03f);
  m.setColor(glm::vec4(1.0f));
  for (auto& mesh : meshes) mesh->setMaterial(&m);
}

void CharacterDamage::resetDissolveMaterial() {
  if (dissolveMaterial) dissolveMaterial->SetFloat(kDissolveAmount, 0.0f);
}

// Entries made with op can be named by an event. Die called that way goes around ApplyDamage: it
// raises neither event and leaves hitPoints unchanged.
DREAD_REGISTER(CharacterDamage) {
  r.field(DREAD_NAMED(Self, onDie).help("operations called when the character dies: Path/Type.Operation"))
      .field(DREAD_NAMED(Self, onKilledByPlayer).help("operations called after onDie when the player dealt the killing blow: Path/Type.Operation"))
      .field(DREAD_NAMED(Self, AIComponent).help("the character's AI controller, told of the blows it takes; its own object's when empty"))
      .state(DREAD_NAMED(Self, RemoveBodyComponent).help("the body remover of the character, or of its corpse once it has one"))
      .field(DREAD_NAMED(Self, hitPoints).help("hit points left; at 0 the character dies"))
      .state(DREAD_NAMED(Self, initialHitPoints).help("hit points when enabled; a blow below 65% of them provokes the character"))
      .field(DREAD_NAMED(Self, attackForce).help("impulse given to the limb that was hit when the character falls as a ragdoll"))
      .field(DREAD_NAMED(Self, gunItem).help("the pickup left where the carried weapon falls in a ragdoll death"))
      .field(DREAD_NAMED(Self, gunObj).help("the weapon the character carries, switched off when it falls"))
      .state(DREAD_NAMED(Self, gunInst).help("the pickup left by the fallen weapon"))
      .field(DREAD_NAMED(Self, gunItemRotation).help("turn of the pickup from the carried weapon's rotation, Euler angles in degrees"))
      .state(DREAD_NAMED(Self, bodies).help("the ragdoll's limb bodies, found when enabled (arrows stuck in it left out)"))
      .state(DREAD_NAMED(Self, ragdollActive).help("a ragdoll death has begun"))
      .state(DREAD_NAMED(Self, ragdollState).help("the limbs are kinematic and follow the animation"))
      .field(DREAD_NAMED(Self, deadReplacement).help("the corpse put in the character's place on a death without ragdoll; none: the character stays as its own body"))
      .state(DREAD_NAMED(Self, dead).help("the corpse put in the character's place"))
      .field(DREAD_NAMED(Self, dieSound).help("sound played where the character dies"))
      .field(DREAD_NAMED(Self, notParent).help("at death the character's parent is destroyed instead of the character itself"))
      .field(DREAD_NAMED(Self, removeBody).help("whether the body is removed bodyStayTime after death"))
      .field(DREAD_NAMED(Self, bodyStayTime).help("seconds the body stays after death when removeBody is set"))
      .field(DREAD_NAMED(Self, gunStayTime).help("seconds the dropped weapon's pickup stays; 0 or less: it stays for good"))
      .field(DREAD_NAMED(Self, sloMoDeathChance).help("chance, 0..1, that a kill by the player slows time"))
      .field(DREAD_NAMED(Self, sloMoBackstab).help("whether a stab from behind slows time"))
      .field(DREAD_NAMED(Self, sloMoDeathTime).help("seconds of slow motion after a kill by the player"))
      .field(DREAD_NAMED(Self, sloMoBackstabTime).help("seconds of slow motion after a stab from behind"))
      .state(DREAD_NAMED(Self, attackerPos2).help("where the last blow came from, in the world"))
      .state(DREAD_NAMED(Self, attackDir2).help("direction of the last blow, in the world"))
      .state(DREAD_NAMED(Self, myTransform).help("the character's own object, kept when enabled"))
      .state(DREAD_NAMED(Self, explosionCheck).help("the last blow was an explosion"))
      .field(DREAD_NAMED(Self, raymask).help("layer mask of the sphere cast that finds the body a killing blow pushes"))
      .field(DREAD_NAMED(Self, meshes).help("the skinned meshes that take the dissolve material after death"))
      .state(DREAD_NAMED(Self, dissolveMaterial).help("the dissolve material, made after death"))
      .field(DREAD_NAMED(Self, dissolveShader).help("shader of the dissolve material"))
      .field(DREAD_NAMED(Self, normalMap).help("normal map of the dissolve material"))
      .field(DREAD_NAMED(Self, dissolveMap).help("noise picture that decides where the body dissolves first"))
      .field(DREAD_NAMED(Self, dissolveColor).help("colour of the dissolving edge [r, g, b, a], each 0..1"))
      .field(DREAD_NAMED(Self, dissolveDelay).help("seconds before the dead body starts to dissolve"))
      .state(DREAD_NAMED(Self, ragdollHandedOver).help("the limbs have been handed to physics"))
      .op(DREAD_NAMED(Self, Die))
      .op(DREAD_NAMED(Self, resetDissolveMaterial));
}
DREAD_DESCRIBE(CharacterDamage, "An enemy's hit points and death: a corpse swap or a ragdoll, then a dissolve, a dropped weapon and the kill's events.")

}  // namespace dread::game
