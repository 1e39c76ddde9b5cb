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

DREAD_REGISTER(WeaponPickup) { r.op("DestroyAfter", &WeaponPickup::StartDestroyAfter); }

}  // namespace dread
