#pragma once
// A test double: a target that records the hits it takes. It is registered only
// in the binaries that play test scenes (the command's harness and the unit
// tests), never in the game's own registry.
#include <cstdint>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/fps/damage.hpp"
#include "host/platform/physics.hpp"

namespace dread {

class DamageProbe : public Behaviour, public Damageable {
 public:
  void ApplyDamage(const Hit& hit) override;

  int32_t hits = 0;
  float totalDamage = 0.0f;
  float lastDamage = 0.0f;
  glm::vec3 lastAttackDir{0.0f};
  glm::vec3 lastAttackerPos{0.0f};
  Ref<GameObject> lastAttacker;
  bool lastIsPlayer = false;
  bool lastIsExplosion = false;
  Ref<Rigidbody> lastHitBody;
  float lastBodyForce = 0.0f;
};

}  // namespace dread
