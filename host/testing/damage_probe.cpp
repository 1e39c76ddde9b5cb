/*
 * Stores what each hit carried in public members and registers them as named states, each with its
 * help text. ApplyDamage does no more than record: it holds no health and refuses no hit.
 */
#include "host/testing/damage_probe.hpp"

#include "host/core/registry.hpp"

namespace dread {

// The count and the sum build up while the other members are overwritten, so only the latest hit
// can be read in detail. Hits of 10 and then 5 leave hits at 2, totalDamage at 15 and lastDamage
// at 5.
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
  r.states(DREAD_NAMED(Self, hits).help("number of hits taken"),
           DREAD_NAMED(Self, totalDamage).help("hit points of all the hits taken together"),
           DREAD_NAMED(Self, lastDamage).help("hit points of the last hit"),
           DREAD_NAMED(Self, lastAttackDir).help("direction of the last hit, in the world"),
           DREAD_NAMED(Self, lastAttackerPos).help("where the last hit came from, in the world"),
           DREAD_NAMED(Self, lastAttacker).help("the object credited with the last hit"),
           DREAD_NAMED(Self, lastIsPlayer).help("the last hit was the player's"),
           DREAD_NAMED(Self, lastIsExplosion).help("the last hit was an explosion"),
           DREAD_NAMED(Self, lastHitBody).help("the rigid body the last hit struck, if any"),
           DREAD_NAMED(Self, lastBodyForce).help("push the last hit gave the body it struck"));
}
DREAD_DESCRIBE(DamageProbe, "Test double: a damage target that records the hits it takes.")

}  // namespace dread
