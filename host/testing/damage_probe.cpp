/*
 * Keeps running totals beside the details of the latest hit, and registers them all as state under
 * their own names.
 */
#include "host/testing/damage_probe.hpp"

#include "host/core/registry.hpp"

namespace dread {

// Counts and sums grow while the `last` fields are overwritten: hits of 10 and then 5 leave hits
// 2, totalDamage 15 and lastDamage 5. No damage value is filtered, so a hit of 0 still counts.
void DamageProbe::ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos, GameObject* attacker,
                              bool isPlayer, bool isExplosion, Rigidbody* hitBody, float bodyForce) {
  ++hits;
  totalDamage += damage;
  lastDamage = damage;
  lastAttackDir = attackDir;
  lastAttackerPos = attackerPos;
  lastAttacker = attacker;
  lastIsPlayer = isPlayer;
  lastIsExplosion = isExplosion;
  lastHitBody = hitBody;
  lastBodyForce = bodyForce;
}

DREAD_REGISTER(DamageProbe) {
  r.states(DREAD_NAMED(Self, hits), DREAD_NAMED(Self, totalDamage), DREAD_NAMED(Self, lastDamage),
           DREAD_NAMED(Self, lastAttackDir), DREAD_NAMED(Self, lastAttackerPos), DREAD_NAMED(Self, lastAttacker),
           DREAD_NAMED(Self, lastIsPlayer), DREAD_NAMED(Self, lastIsExplosion), DREAD_NAMED(Self, lastHitBody),
           DREAD_NAMED(Self, lastBodyForce));
}
DREAD_DESCRIBE(DamageProbe, "Test double: a damage target that records the hits it takes.")

}  // namespace dread
