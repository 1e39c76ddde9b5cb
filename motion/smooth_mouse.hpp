#pragma once
// The smoothed look: turns its object with the look axes, averaging the
// accumulated angles of the most recent frames, on top of the rotation it had
// at start-up.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

class SmoothMouse : public dread::Behaviour {
 public:
  enum class RotationAxes : int32_t { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

  void start() override;
  void update() override;

  // The remainder of `angle` by 360 (with the sign of `angle`), limited to min..max.
  static float ClampAngle(float angle, float min, float max);

  RotationAxes axes = RotationAxes::MouseXAndY;
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  std::vector<float> rotArrayX;
  float rotAverageX = 0.0f;
  std::vector<float> rotArrayY;
  float rotAverageY = 0.0f;
  float frameCounter = 20.0f;
  glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};

 private:
  // Appends the raw angle, trims the oldest, returns the average of the list.
  float smooth(std::vector<float>& list, float raw) const;
  float turnStep(float average);
  float tiltStep(float average);
};

}  // namespace dread::game

template <>
struct dread::EnumNames<dread::game::SmoothMouse::RotationAxes> {
  using E = dread::game::SmoothMouse::RotationAxes;
  static constexpr std::pair<const char*, E> values[] = {
      {"MouseXAndY", E::MouseXAndY}, {"MouseX", E::MouseX}, {"MouseY", E::MouseY}};
};
