#pragma once
// The scene's list of living characters, and the spawner that makes them.
// A controller registers itself when it is enabled; a death unregisters it
// (from the spawner too, when it was spawned).
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class AI;

class NPCRegistry : public Behaviour {
 public:
  // The registry of the current scene (the first one found). A live scene
  // without one gets one, made at its root; null without a scene.
  static NPCRegistry* instance();
  // The same, never making one (for leaving: a scene being unloaded must not grow).
  static NPCRegistry* find();
  void Register(AI* ai);  // once per controller
  void Unregister(AI* ai);
  bool isRegistered(const AI* ai) const;
  // A shot at `where`: every registered controller within earshot hears it.
  void heard(glm::vec3 where);

  std::vector<Ref<AI>> npcs;  // state, in registration order
  int32_t count = 0;          // state

 private:
  void prune();
};

// Spawns copies of `npcPrefab` at its spawn points (its own object without
// any; otherwise one drawn from the run's generator each time). Waves, once
// started (`StartWaves`, or before its first frame with `autoStart`): `waves` waves
// (0: without end) of `waveCount` each, one every `spawnInterval` seconds,
// `waveInterval` seconds between the end of a wave and the next; never more
// than `maxAlive` of its own alive at once (a spawn waits for a death).
class NPCSpawner : public Behaviour {
 public:
  void start() override;
  // A copy of `npcPrefab` at a spawn point; its controllers are marked spawned by this spawner.
  void Spawn();
  void Unregister(AI* ai);
  void StartWaves();
  void StopWaves();
  Sequence Waves();

  Prefab npcPrefab;
  std::vector<Ref<GameObject>> spawnPoints;
  int32_t waveCount = 3;
  int32_t waves = 1;
  float spawnInterval = 1.0f;
  float waveInterval = 10.0f;
  int32_t maxAlive = 5;
  bool autoStart = false;
  std::vector<Ref<AI>> spawnedNpcs;  // state: spawned and not unregistered
  int32_t count = 0;                 // state
  int32_t totalSpawned = 0;          // state
  int32_t wave = 0;                  // state: the wave under way (from 1), or the last one
  bool running = false;              // state
  bool finished = false;             // state: every wave spawned
};

}  // namespace dread
