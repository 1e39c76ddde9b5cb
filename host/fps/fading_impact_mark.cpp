/*
 * Holds an impact mark at full strength, fades it linearly, then hands it back for reuse. Enabling
 * restarts the cycle, which update drives by age.
 */
#include "host/fps/fading_impact_mark.hpp"

#include <algorithm>

#include "host/fps/object_pool.hpp"
#include "host/core/run_context.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread {

// A reused mark still carries the age and alpha of its last fade, so both start over here.
void FadingImpactMark::onEnable() {
  age = 0.0f;
  alpha = 1.0f;
}

void FadingImpactMark::update() {
  age += RunContext::current().time.delta();
  if (age < startFadeTime) return;
  // With startFadeTime 2 and fadeTime 4, age 3 gives 0.75. A fadeTime of zero ends the mark at
  // once and avoids the division.
  alpha = fadeTime > 0.0f ? std::max(0.0f, 1.0f - (age - startFadeTime) / fadeTime) : 0.0f;
  if (alpha <= 0.0f) ReturnToPool();
}

void FadingImpactMark::ReturnToPool() {
  if (ObjectPool* pool = ObjectPool::instance())
    pool->Return(gameObject());
  else
    gameObject().SetActive(false);
}

DREAD_REGISTER(FadingImpactMark) {
  r.field(DREAD_NAMED(FadingImpactMark, startFadeTime).help("seconds shown at full strength"))
      .field(DREAD_NAMED(FadingImpactMark, fadeTime).help("seconds of fading after that"))
      .state(DREAD_NAMED(FadingImpactMark, alpha).help("1: fully shown"))
      .state(DREAD_NAMED(FadingImpactMark, age).help("seconds since the mark was put"));
}
DREAD_DESCRIBE(FadingImpactMark, "A mark left where a hit struck, fading away over time.")

}  // namespace dread
