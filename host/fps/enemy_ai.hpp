#pragma once
// The enemy's AI controller of the first-person framework, as far as the game
// uses it: provocation and targets, factions, the player it watches, and the
// parts it drives (navigation agent, animator, attack, voice, own colliders).
// Its own sight and tactics are reduced to chasing: while it has a target (or
// hunts the player) it sends its agent there every `thinkInterval` seconds.
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class Animator;
class AudioSource;
class CharacterController;
class Collider;
class NPCSpawner;
class PlayerController;
class WeaponHandling;

// Stand-in for a navigation agent: walks straight to its destination at `speed`,
// with no mesh and no collisions.
class NavMeshAgent : public Behaviour {
 public:
  void update() override;
  void SetDestination(glm::vec3 d);
  void Stop() { isStopped = true; }
  void Resume() { isStopped = false; }

  float speed = 3.5f;
  float stoppingDistance = 0.0f;
  bool isStopped = false;
  glm::vec3 destination{0.0f};  // state
  bool hasPath = false;         // state
};

// The enemy's attack: one shot from its controller's eyes along the line to
// the target's eyes (its forward without a target), dealing `damage`: to the
// player controller when it strikes the player, else to the character struck,
// credited to the shooter. The muzzle flash shows for `flashTime` seconds.
class NPCAttack : public Behaviour {
 public:
  void Shoot();
  // What a shot that struck `hit` does (split from Shoot for the ray's sake).
  void strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 dir);
  Sequence HideFlash();

  Ref<Renderer> muzzleFlash;
  float flashTime = 0.05f;

  float range = 50.0f;
  float damage = 10.0f;
  int32_t layerMask = kDefaultRaycastLayers;
  int32_t shots = 0;  // state
};

class AI : public Behaviour {
 public:
  void onEnable() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // Fills the empty player references: the object tagged "Player", its
  // controller, its body capsule and its weapon handling. Runs when enabled
  // and at the start; a player later in the scene file is found when enabled too.
  void findPlayer();
  // Chasing: the agent goes to the target, or to the player when hunting.
  Sequence Think();
  GameObject* chaseTarget() const;

  // Flags
  bool provoked = false;
  bool huntPlayer = false;
  bool ignoreFriendlyFire = false;
  bool playerAttacked = false;
  bool playerIsBehind = false;  // kept each frame: the player stands behind the facing
  int32_t factionNum = 1;
  float eyeHeight = 1.6f;

  // Target
  Ref<GameObject> target;
  float targetEyeHeight = 0.0f;
  Ref<AI> TargetAIComponent;
  float lastAttackTime = -1.0f;  // game time of the last hit taken

  // The player (empty ones are found when enabled and at the start)
  Ref<GameObject> playerObj;
  Ref<PlayerController> playerController;
  Ref<CharacterController> playerBody;
  Ref<WeaponHandling> weaponHandling;

  // Own parts (empty ones are taken from the own object when enabled)
  Ref<AudioSource> voice;
  Ref<NavMeshAgent> agent;
  Ref<Animator> animator;
  Ref<NPCAttack> attack;
  std::vector<Ref<Collider>> colliders;  // every volume of the own hierarchy when empty

  // Spawned characters know their spawner.
  bool spawned = false;
  Ref<NPCSpawner> spawner;

  float thinkInterval = 0.25f;
};

}  // namespace dread
