#include "host/testing/damage_probe.hpp"

#include "host/core/registry.hpp"

namespace dread {

void DamageProbe::ApplyDamage(const Hit& hit) {
  ++hits;
  totalDamage += hit.damage;
  lastDamage = hit.damage;
  lastAttackDir = hit.attackDir;
  lastAttackerPos = hit.attackerPos;
  lastAttacker = hit.attacker;
  lastIsPlayer = hit.isPlayer;
  lastIsExplosion = hit.isExplosion;
  lastHitBody = hit.hitBody;
  lastBodyForce = hit.bodyForce;
}

DREAD_REGISTER(DamageProbe) {
  r.states(DREAD_NAMED(Self, hits), DREAD_NAMED(Self, totalDamage), DREAD_NAMED(Self, lastDamage),
           DREAD_NAMED(Self, lastAttackDir), DREAD_NAMED(Self, lastAttackerPos), DREAD_NAMED(Self, lastAttacker),
           DREAD_NAMED(Self, lastIsPlayer), DREAD_NAMED(Self, lastIsExplosion), DREAD_NAMED(Self, lastHitBody),
           DREAD_NAMED(Self, lastBodyForce));
}
DREAD_DESCRIBE(DamageProbe, "Test double: a damage target that records the hits it takes.")

}  // namespace dread
