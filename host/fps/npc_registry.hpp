#pragma once
// The scene's list of living characters, and the spawner that makes them.
// A controller registers itself when it is enabled; a death unregisters it
// (from the spawner too, when it was spawned).
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"
#include "host/core/handle.hpp"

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

  std::vector<Ref<AI>> npcs;  // state, in registration order
  int32_t count = 0;          // state

 private:
  void prune();
};

class NPCSpawner : public Behaviour {
 public:
  // A copy of `npcPrefab` at this object's place; its controllers are marked spawned by this spawner.
  void Spawn();
  void Unregister(AI* ai);

  Prefab npcPrefab;
  std::vector<Ref<AI>> spawnedNpcs;  // state: spawned and not unregistered
  int32_t count = 0;                 // state
  int32_t totalSpawned = 0;          // state
};

}  // namespace dread
