#pragma once
// The level's fade screen: fades the level in when the player starts, fades it
// out when the player dies, and shows the restart menu, pausing the game. The
// player controller hands it its object and image and calls the fades.
#include <string>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/fps/fade_screen.hpp"
#include "host/core/handle.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

class LevelLoadFade : public dread::Behaviour, public dread::FadeScreen {
 public:
  // Layer of the fade screen while it fades.
  static constexpr int kFadeLayer = 14;
  // The level shows fully covered for this long after it loaded.
  static constexpr double kCoveredTime = 0.8;

  void attachScreen(dread::GameObject& screenObject, dread::Image* image) override;
  void FadeAndLoadLevel(glm::vec4 color, float fadeLength, bool fadeIn) override;
  void stopFades() override { stopAllSequences(); }

  dread::Sequence DoFadeIn(float fadeLength);
  dread::Sequence DoFadeOut(float fadeLength);
  void SendRestart();
  void RetGame();
  void muteMusic();
  void unMuteMusic();

  dread::Ref<dread::GameObject> restartMenu;
  bool isPaused = false;
  dread::Ref<dread::GameObject> levelMusic;
  dread::Ref<dread::GameObject> LevelLoadFadeobj;
  dread::Ref<dread::Image> fadeImage;
};

}  // namespace dread::game
