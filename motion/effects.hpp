#pragma once
// Small per-frame effects: a camera shake, a flickering light and a pulsing dissolve.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/platform/render.hpp"

namespace dread::game {

// Shakes `camTransform` about its rest position while enabled.
class CameraShake : public dread::Behaviour {
 public:
  void awake() override;
  void onEnable() override;
  void update() override;
  void onDisable() override;

  dread::Ref<GameObject> camTransform;
  float shakeAmount = 0.7f;
  glm::vec3 originalPos{0.0f};
};

// A light whose intensity is the moving average of the last `smoothing` random draws.
class LightFlickerEffect : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  // What the scene editor's reset does: an empty queue, a zero sum.
  void Reset();

  dread::Ref<Light> light;
  float minIntensity = 0.0f;
  float maxIntensity = 1.0f;
  int32_t smoothing = 5;
  std::vector<float> smoothQueue;  // oldest first
  float lastSum = 0.0f;
};

// Swings the dissolve of its own material between 0 and 1 every 2π seconds.
class DissolveSphere : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  Material* mat = nullptr;
};

}  // namespace dread::game
