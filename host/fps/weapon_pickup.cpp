#include "host/fps/weapon_pickup.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"

namespace dread {

Sequence WeaponPickup::DestroyAfter(float seconds) {
  co_await wait(seconds);
  rt().destroy(gameObject());
}

DREAD_REGISTER(WeaponPickup) { r.op("DestroyAfter", &WeaponPickup::StartDestroyAfter); }

}  // namespace dread
