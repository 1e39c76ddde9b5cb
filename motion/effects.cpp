/*
 * Runs three independent effects that write a new value each frame: a random offset on a position,
 * an averaged random light intensity and a sine on a material. The shake depends on call order,
 * since the rest position must be recorded on enabling before update offsets from it and disabling
 * puts it back. The flicker keeps a queue and its running sum, which must change together.
 */
#include "motion/effects.hpp"

#include <cmath>
#include <string>

#include "motion/moving.hpp"

namespace dread::game {

void CameraShake::awake() {
  // Chosen here so that the target is set before onEnable reads its position.
  if (!camTransform) camTransform = &gameObject();
}

void CameraShake::onEnable() { originalPos = camTransform->localPosition(); }

void CameraShake::update() {
  // Each offset starts from originalPos and not from the current position, so the shakes don't add
  // up: with shakeAmount 0.7 the object stays within 0.7 units of rest.
  camTransform->setLocalPosition(originalPos + RunRandom::insideUnitSphere() * shakeAmount);
}

// Back at rest when the shake ends: recording a shaken position as the next
// shake's rest would walk the camera off the head, scare after scare.
void CameraShake::onDisable() {
  if (GameObject* cam = camTransform.get()) cam->setLocalPosition(originalPos);
}

void LightFlickerEffect::start() {
  if (!light) light = gameObject().get<Light>();
  if (smoothing < 1) {
    // With no room in the queue it could never be drained below its bound.
    Debug::LogWarning("LightFlickerEffect on " + gameObject().path() + ": smoothing " + std::to_string(smoothing) +
                      " is below 1; 1 is used");
    smoothing = 1;
  }
  // Comes after the correction above, because a negative smoothing cast to size_t would ask for an
  // enormous queue.
  smoothQueue.reserve(static_cast<size_t>(smoothing));
}

void LightFlickerEffect::update() {
  Light* l = light.get();
  if (!l) return;
  // Inside the frame's work as well: a smoothing set to 0 in code must not keep the queue growing.
  const size_t bound = static_cast<size_t>(std::max<int32_t>(smoothing, 1));
  // Drops draws until there is room for one more. With smoothing 5 and five queued, one goes; if
  // smoothing is lowered to 2, four go, and the new draw makes two. Each dropped value leaves
  // lastSum too.
  size_t drop = 0;
  while (smoothQueue.size() - drop >= bound) lastSum -= smoothQueue[drop++];
  smoothQueue.erase(smoothQueue.begin(), smoothQueue.begin() + static_cast<std::ptrdiff_t>(drop));
  const float v = RunRandom::Range(minIntensity, maxIntensity);
  smoothQueue.push_back(v);
  lastSum += v;
  // Divides by the actual count, so the first frames average the few draws made so far. The push
  // above keeps the count from being zero.
  l->setIntensity(lastSum / static_cast<float>(smoothQueue.size()));
}

void LightFlickerEffect::Reset() {
  smoothQueue.clear();
  lastSum = 0.0f;
}

void DissolveSphere::start() {
  Ref<Renderer> renderer("Renderer (on the dissolving object)");
  renderer = gameObject().get<Renderer>();
  mat = renderer->material();
}

void DissolveSphere::update() {
  // Maps the sine from -1..1 onto 1..0: the amount is 0.5 at time 0 and 0 when the sine peaks.
  if (mat) mat->SetFloat("_DissolveAmount", static_cast<float>(0.5 - 0.5 * std::sin(Time::time())));
}

DREAD_REGISTER(CameraShake) {
  r.field(DREAD_NAMED(Self, camTransform).help("the object shaken; if empty, its own object"));
  r.field(DREAD_NAMED(Self, shakeAmount).help("largest offset from the recorded position, in units"));
  r.state(DREAD_NAMED(Self, originalPos).help("the shaken object's local position when enabled, given back when disabled"));
}
DREAD_DESCRIBE(CameraShake, "Shakes camTransform about its rest position while enabled.")

DREAD_REGISTER(LightFlickerEffect) {
  r.field(DREAD_NAMED(Self, light).help("the light flickered; if empty, the one on its object"));
  r.field(DREAD_NAMED(Self, minIntensity).help("lowest intensity drawn"));
  r.field(DREAD_NAMED(Self, maxIntensity).help("highest intensity drawn"));
  r.field(DREAD_NAMED(Self, smoothing).help("how many random draws are averaged, 1 or more (1: no smoothing)"));
  r.state(DREAD_NAMED(Self, smoothQueue).help("the recent random draws being averaged, oldest first"));
  r.state(DREAD_NAMED(Self, lastSum).help("sum of the draws being averaged"));
  r.op(DREAD_NAMED(Self, Reset));
}
DREAD_DESCRIBE(LightFlickerEffect, "Flickers a light: its intensity is the moving average of random draws.")

DREAD_REGISTER(DissolveSphere) { r.state(DREAD_NAMED(Self, mat).help("its renderer's material, whose dissolve amount it swings")); }
DREAD_DESCRIBE(DissolveSphere, "Swings the dissolve of its own material between 0 and 1.")

}  // namespace dread::game
