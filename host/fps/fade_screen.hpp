#pragma once
// What the player controller needs of the level's fade screen behaviour.
#include <glm/glm.hpp>

namespace dread {

class GameObject;
class Image;

struct FadeScreen {
  virtual ~FadeScreen() = default;
  // The controller hands the screen its own object and image before the first fade.
  virtual void attachScreen(GameObject& screenObject, Image* image) = 0;
  virtual void FadeAndLoadLevel(glm::vec4 color, float fadeLength, bool fadeIn) = 0;
  virtual void stopFades() = 0;  // stops every timed sequence of the fade screen
};

}  // namespace dread
