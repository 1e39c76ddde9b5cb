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

bool NPCRegistry::isRegistered(const AI* ai) const {
  return ai && std::any_of(npcs.begin(), npcs.end(), [ai](const Ref<AI>& r) { return r.get() == ai; });
}

void NPCRegistry::Register(AI* ai) {
  prune();
  if (ai && !isRegistered(ai)) npcs.emplace_back(ai);
  count = static_cast<int32_t>(npcs.size());
}

void NPCRegistry::Unregister(AI* ai) {
  std::erase_if(npcs, [ai](const Ref<AI>& r) { return r.get() == ai; });
  prune();
}

DREAD_REGISTER(NPCRegistry) { r.state(DREAD_NAMED(NPCRegistry, npcs)).state(DREAD_NAMED(NPCRegistry, count)); }
DREAD_DESCRIBE(NPCRegistry, "The list of the scene's enemies that the framework keeps.")

void NPCSpawner::Spawn() {
  GameObject& copy = RunContext::current().instantiate(*npcPrefab.root, gameObject().position(), gameObject().rotation());
  std::vector<AI*> made;
  copy.getAllInChildren<AI>(made, true);
  std::erase_if(spawnedNpcs, [](const Ref<AI>& r) { return !r; });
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

DREAD_REGISTER(NPCSpawner) {
  r.field(DREAD_NAMED(NPCSpawner, npcPrefab))
      .state(DREAD_NAMED(NPCSpawner, spawnedNpcs))
      .state(DREAD_NAMED(NPCSpawner, count))
      .state(DREAD_NAMED(NPCSpawner, totalSpawned))
      .op(DREAD_NAMED(NPCSpawner, Spawn));
}
DREAD_DESCRIBE(NPCSpawner, "Makes enemies from a template during the level.")

}  // namespace dread
