/*
 * Keeps a Light and a HUD bar in step with a switch and a battery charge. The methods change the
 * state first and then call show, the one place that writes to the light and the bar. Code that
 * sets battery or switchedOn directly shows no effect until the next call of show.
 */
#include "host/fps/flashlight.hpp"

#include <algorithm>

#include "host/core/family.hpp"
#include "host/core/registry.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/input_codec.hpp"

namespace dread {

void Flashlight::awake() {
  if (!light) light = gameObject().get<Light>();
  battery = std::clamp(battery, 0.0f, 1.0f);
  show();
}

void Flashlight::update() {
  RunContext& run = RunContext::current();
  if (key != KeyCode::None && run.input().getKeyDown(key)) Toggle();
  if (lit() && drainPerSecond > 0.0f) {
    // The floor at zero makes lit() false in the same frame: with 0.004 left, a drain of 0.5 and a
    // delta of 0.02, the charge becomes 0 rather than -0.006, and show puts the light out.
    battery = std::max(0.0f, battery - drainPerSecond * run.time.delta());
    show();
  }
}

void Flashlight::Toggle() {
  switchedOn = !switchedOn;
  show();
}

void Flashlight::Recharge() {
  battery = 1.0f;
  show();
}

// The light and the bar follow the state; a missing one is simply not shown.
void Flashlight::show() {
  if (Light* l = light.get(); l && l->enabled() != lit()) l->setEnabled(lit());
  if (GameObject* bar = batteryBar.get()) {
    glm::vec3 s = bar->localScale();
    s.x = battery;
    bar->setLocalScale(s);
  }
}

DREAD_REGISTER(Flashlight) {
  r.field(DREAD_NAMED(Self, light).help("the light it switches; its own object's when empty"))
      .field(DREAD_NAMED(Self, key).help("the key that switches it on and off; None: only Toggle does"))
      .field(DREAD_NAMED(Self, switchedOn).help("whether it is switched on; it lights only while the battery is not empty"))
      .field(DREAD_NAMED(Self, battery).help("charge left, 0..1"))
      .field(DREAD_NAMED(Self, drainPerSecond).help("charge used a second while it lights, 0..1 of a full battery; 0: it never drains"))
      .field(DREAD_NAMED(Self, batteryBar).help("the object whose sideways scale shows the charge"))
      .op(DREAD_NAMED(Self, Toggle))
      .op(DREAD_NAMED(Self, Recharge));
}
DREAD_DESCRIBE(Flashlight, "The player's flashlight: a spot light the key (F) or Toggle switches, with a battery that drains while it is on.")

}  // namespace dread
