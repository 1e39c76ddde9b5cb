/*
 * Keeps two lists of weak handles to AI controllers: the scene-wide registry, and one list in each
 * spawner for the controllers it made. The registry is looked up through a cached handle that is
 * checked against the current scene on use, so scene changes need no explicit reset. A spawner
 * copies its template, marks the AIs in the copy as its own and counts them. Its wave sequence
 * reads that count to decide when the next spawn has room. Both lists drop dead handles before
 * they are counted, so an AI destroyed without unregistering does not hold a place for good.
 */
#include "host/fps/npc_registry.hpp"

#include <algorithm>

#include "host/fps/enemy_ai.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {
// The last registry found; a handle, so a registry of an unloaded scene reads as gone.
Ref<NPCRegistry>& cachedRegistry() {
  static Ref<NPCRegistry> r;
  return r;
}
}  // namespace

NPCRegistry* NPCRegistry::find() {
  RunContext* run = RunContext::currentOrNull();
  Scene* scene = run ? run->scene() : nullptr;
  if (!scene) return nullptr;
  NPCRegistry* c = cachedRegistry().get();
  // The cached registry counts only while it belongs to the current scene and is not about to be
  // destroyed; otherwise the roots are searched again and the cache is overwritten.
  if (c && c->gameObject().scene() == scene && !c->gameObject().destroyRequested()) return c;
  for (auto& root : scene->roots()) {
    if (root->destroyRequested()) continue;
    if (auto* found = root->getInChildren<NPCRegistry>(true)) {
      cachedRegistry() = found;
      return found;
    }
  }
  return nullptr;
}

NPCRegistry* NPCRegistry::instance() {
  if (NPCRegistry* r = find()) return r;
  RunContext* run = RunContext::currentOrNull();
  Scene* scene = run ? run->scene() : nullptr;
  // A scene that is not live gets null instead of a new object, so callers must handle null.
  if (!scene || !scene->live()) return nullptr;
  // A scene without one gets one, so that every character has a registry to leave.
  GameObject& o = scene->createObject("NPCRegistry");
  NPCRegistry& made = o.add<NPCRegistry>();
  cachedRegistry() = &made;
  return &made;
}

void NPCRegistry::prune() {
  std::erase_if(npcs, [](const Ref<AI>& r) { return !r; });
  count = static_cast<int32_t>(npcs.size());
}

// The null test comes first because a dead handle also reads as null and would otherwise match a
// null `ai`.
bool NPCRegistry::isRegistered(const AI* ai) const {
  return ai && std::any_of(npcs.begin(), npcs.end(), [ai](const Ref<AI>& r) { return r.get() == ai; });
}

// Registering twice leaves one entry. With null it only prunes and refreshes the count.
void NPCRegistry::Register(AI* ai) {
  prune();
  if (ai && !isRegistered(ai)) npcs.emplace_back(ai);
  count = static_cast<int32_t>(npcs.size());
}

// Calls every live entry without testing distance here. The loop uses an index and rereads the
// size, since an entry added during Hear could reallocate the vector and invalidate an iterator.
void NPCRegistry::heard(glm::vec3 where) {
  // By handle: a controller that hears may change the scene (it never does so far, but cheaply safe).
  for (size_t i = 0; i < npcs.size(); ++i)
    if (AI* ai = npcs[i].get()) ai->Hear(where);
}

// Marks the AI as not alive even if it was never listed. The closing prune also brings `count` up
// to date.
void NPCRegistry::Unregister(AI* ai) {
  if (ai) ai->alive = false;
  std::erase_if(npcs, [ai](const Ref<AI>& r) { return r.get() == ai; });
  prune();
}

DREAD_REGISTER(NPCRegistry) { r.state(DREAD_NAMED(Self, npcs).help("the registered enemies, in registration order")).state(DREAD_NAMED(Self, count).help("number of enemies registered")); }
DREAD_DESCRIBE(NPCRegistry, "The list of the scene's enemies that the framework keeps.")

void NPCSpawner::start() {
  if (autoStart && !running && !finished) StartWaves();
}

void NPCSpawner::Spawn() {
  const GameObject& original = *npcPrefab.root;
  GameObject* at = &gameObject();
  if (!spawnPoints.empty()) {
    const float r = RunContext::current().random.value();
    const size_t n = spawnPoints.size();
    // Maps the draw to an index: with 3 points, 0.5 gives 1.5 and so index 1. The min keeps a draw
    // of exactly 1.0 on the last point instead of one past the end.
    at = spawnPoints[std::min(n - 1, static_cast<size_t>(r * static_cast<float>(n)))].get();
    if (!at) throw MissingReference{"spawnPoints"};
  }
  GameObject& copy = RunContext::current().instantiate(original, at->position(), at->rotation());
  std::vector<AI*> made;
  copy.getAllInChildren<AI>(made, true);
  std::erase_if(spawnedNpcs, [](const Ref<AI>& r) { return !r; });
  // One copy may hold several AIs. With two, `count` grows by 2 but `totalSpawned` by 1, and since
  // the cap is tested before a copy is made, that copy can take `count` past `maxAlive`.
  for (AI* ai : made) {
    ai->spawned = true;
    ai->spawner = this;
    spawnedNpcs.emplace_back(ai);
  }
  ++totalSpawned;
  count = static_cast<int32_t>(spawnedNpcs.size());
}

void NPCSpawner::Unregister(AI* ai) {
  std::erase_if(spawnedNpcs, [ai](const Ref<AI>& r) { return !r || r.get() == ai; });
  count = static_cast<int32_t>(spawnedNpcs.size());
}

// Does nothing while waves are running; otherwise it starts again from the first wave.
// `totalSpawned` is not reset. The flags are set before the sequence starts because Waves changes
// them itself when it ends.
void NPCSpawner::StartWaves() {
  if (running) return;
  running = true;
  finished = false;
  wave = 0;
  startSequence(Waves());
}

// The stopped sequence never reaches its last lines, so `running` is cleared here and `finished`
// stays false.
void NPCSpawner::StopWaves() {
  running = false;
  stopAllSequences();
}

// With 2 waves of 3, a spawn interval of 1 and a wave interval of 10, and room under the cap,
// enemies come at 0, 1, 2, 12, 13 and 14 seconds. No spawn interval follows the last enemy of a
// wave.
Sequence NPCSpawner::Waves() {
  for (int32_t w = 0; waves <= 0 || w < waves; ++w) {
    wave = w + 1;
    for (int32_t i = 0; i < waveCount; ++i) {
      // A spawn waits for room under the cap.
      for (;;) {
        std::erase_if(spawnedNpcs, [](const Ref<AI>& r) { return !r; });
        count = static_cast<int32_t>(spawnedNpcs.size());
        if (count < maxAlive) break;
        co_await wait(0.25);
      }
      Spawn();
      if (i + 1 < waveCount) co_await wait(spawnInterval);
    }
    // Leaves before the wave interval, so `finished` is set right after the last spawn and not a
    // whole interval later.
    if (waves > 0 && w + 1 >= waves) break;
    co_await wait(waveInterval);
  }
  running = false;
  finished = true;
}

DREAD_REGISTER(NPCSpawner) {
  r.field(DREAD_NAMED(Self, npcPrefab).help("the template the enemies are made from"))
      .fields(DREAD_NAMED(Self, spawnPoints).help("the places it spawns at, one drawn from the run's generator each time; empty: its own object"),
              DREAD_NAMED(Self, waveCount).help("enemies in each wave"),
              DREAD_NAMED(Self, waves).help("number of waves; 0: waves without end"),
              DREAD_NAMED(Self, spawnInterval).help("seconds between two enemies of a wave"),
              DREAD_NAMED(Self, waveInterval).help("seconds from the end of a wave to the next"),
              DREAD_NAMED(Self, maxAlive).help("most of its enemies alive at once; a spawn waits for a death"),
              DREAD_NAMED(Self, autoStart).help("the waves start before its first frame, without StartWaves"))
      .state(DREAD_NAMED(Self, spawnedNpcs).help("the enemies it made that are still registered"))
      .state(DREAD_NAMED(Self, count).help("number of its enemies still registered"))
      .state(DREAD_NAMED(Self, totalSpawned).help("number of enemies made so far"))
      .states(DREAD_NAMED(Self, wave).help("the wave under way, counted from 1, or the last one"),
              DREAD_NAMED(Self, running).help("the waves are under way"),
              DREAD_NAMED(Self, finished).help("every wave has been spawned"))
      .op(DREAD_NAMED(Self, Spawn))
      .op(DREAD_NAMED(Self, StartWaves))
      .op(DREAD_NAMED(Self, StopWaves));
}
DREAD_DESCRIBE(NPCSpawner,
               "Makes enemies from a template at its spawn points: on Spawn, or in waves of waveCount (StartWaves, "
               "StopWaves) with at most maxAlive of them alive at once.")

}  // namespace dread
