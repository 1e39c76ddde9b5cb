#include "host/fps/weapon_pickup.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

Sequence WeaponPickup::DestroyAfter(float seconds) {
  co_await wait(seconds);
  RunContext::current().destroy(gameObject());
}

DREAD_REGISTER(WeaponPickup) { r.op(DREAD_NAMED(WeaponPickup, StartDestroyAfter, "DestroyAfter")); }
DREAD_DESCRIBE(WeaponPickup, "A weapon lying in the level to be picked up; DestroyAfter removes it after a time.")

}  // namespace dread
