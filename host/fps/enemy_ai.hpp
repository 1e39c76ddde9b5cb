#pragma once
// The enemy's AI controller and its attack.
//
// The controller decides on every physics step, in this order:
//  1. Targets: its `target` when it has one (set when it is provoked; a target
//     that died, went or was switched off is dropped), else the player while
//     it `attacksPlayer`, hunts the player or was attacked by them (not once
//     the player is dead).
//  2. Sight (a look every `lookInterval` seconds, and at once at a new target):
//     it sees the target inside its view cone (`viewAngle` degrees
//     wide, `viewDistance` long, about its flat forward) when the ray from its
//     eyes to the target's eyes meets nothing on `sightMask` first (walls and
//     closed doors block it; trigger volumes never do). The target's eyes are
//     `targetEyeHeight` above it while it is the target, else a quarter of the
//     player's capsule height above the player, or another controller's eye
//     height above it.
//  3. Memory: seeing, being hit with a target, hearing a shot (`Hear`) or
//     hunting the player updates the last known place; `memoryTime` seconds
//     after it last knew where the target was, it gives up.
//  4. State (`state`): "attack" when it sees the target within its attack's
//     reach, "chase" when it sees it farther off (or hunts the player),
//     "investigate" while it goes to the last known place, else "patrol" along
//     `waypoints` in turn (standing where it is without any); "dead" once the
//     registry let it go. The agent is sent on every `thinkInterval`.
// The attack acts only in "attack", only with a clear line of sight.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/sequence.hpp"
#include "host/fps/navigation.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"

namespace dread {

class Animator;
class AudioSource;
class CharacterController;
class Collider;
class NPCSpawner;
class PlayerController;
class WeaponHandling;

enum class AIState : uint8_t { Patrol, Investigate, Chase, Attack, Dead };
const char* aiStateName(AIState s);

// The enemy's attack: gunfire, or with `melee` a swing.
// Gunfire (`Shoot`): one shot from the controller's eyes towards the target's
// eyes (its forward without a target), turned off the line by up to `spread`
// degrees from the run's generator, `range` long, dealing `damage` to what it
// strikes first, credited to the shooter; the muzzle flash shows for
// `flashTime` seconds. The controller shoots `fireRate` times a second.
// A swing (`Swing`): after `windUp` seconds the target is struck for `damage`
// if it is still within `reach` in front and in sight; one swing each
// `swingInterval` seconds.
class NPCAttack : public Behaviour {
 public:
  void Shoot();
  // What a shot that struck `hit` does (split from Shoot for the ray's sake).
  void strike(const RaycastHit& hit, glm::vec3 origin, glm::vec3 dir);
  Sequence HideFlash();
  void Swing();
  Sequence SwingStrike();
  // The controller's attack step while it sees `target` `distance` away.
  void attackStep(GameObject& target, float distance);
  float attackReach() const { return melee ? reach : range; }

  Ref<Renderer> muzzleFlash;
  float flashTime = 0.05f;

  float range = 50.0f;
  float damage = 10.0f;
  float fireRate = 1.0f;
  float spread = 0.0f;
  int32_t layerMask = kDefaultRaycastLayers;
  bool melee = false;
  float reach = 1.6f;
  float windUp = 0.5f;
  float swingInterval = 1.2f;
  int32_t shots = 0;     // state
  int32_t swings = 0;    // state
  int32_t strikes = 0;   // state: shots and swings that reached something that takes damage
  bool swinging = false; // state
  double lastAttack = -1e9;  // game time of the last shot or swing

 private:
  float nextRandom();
};

class AI : public Behaviour {
 public:
  void onEnable() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;

  // Fills the empty player references: the object tagged "Player", its
  // controller, its body capsule and its weapon handling. Runs when enabled
  // and at the start; a player later in the scene file is found when enabled too.
  void findPlayer();
  // The target it acts on now: its own, else the player as step 1 says.
  GameObject* chaseTarget() const;
  // A sound at `where` (a shot): heard within `hearingRadius`.
  void Hear(glm::vec3 where);
  // Whether it sees `who` now, as step 2 says.
  bool canSee(GameObject& who, float eyeHeightOfWho) const;
  float eyeHeightOf(const GameObject& who) const;
  glm::vec3 eyes() const;

  // Flags
  bool provoked = false;
  bool huntPlayer = false;
  bool ignoreFriendlyFire = false;
  bool playerAttacked = false;
  bool playerIsBehind = false;  // kept each frame: the player stands behind the facing
  bool attacksPlayer = true;    // turns on the player on sight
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

  // Senses and patrol
  float viewAngle = 120.0f;
  float viewDistance = 30.0f;
  int32_t sightMask = kDefaultRaycastLayers;
  float hearingRadius = 20.0f;
  float memoryTime = 5.0f;
  std::vector<Ref<GameObject>> waypoints;
  float thinkInterval = 0.25f;
  float lookInterval = 0.1f;  // between looks for the target

  // State
  std::string state = "patrol";
  bool seesTarget = false;
  glm::vec3 lastKnownPosition{0.0f};
  float lastKnownTime = -1e9f;
  int32_t waypointIndex = 0;
  bool alive = true;  // false once the registry let it go

  AIState mode = AIState::Patrol;

 private:
  void setMode(AIState m);
  void sendAgent(glm::vec3 where, bool now);
  double nextThink_ = 0.0;
  double nextLook_ = 0.0;
  Ref<GameObject> lookedAt_;
  bool warnedWaypoint_ = false;
  float seenLastAttackTime_ = -1.0f;
};

}  // namespace dread
