/*
 * Fades a full-screen image in or out and runs the restart menu. FadeAndLoadLevel prepares the
 * screen and starts one of two sequences; the fade out also calls SendRestart, which pauses the
 * game. The screen object and image must be set, by attachScreen or as fields, before a fade
 * starts.
 */
#include "flow/fade.hpp"

#include <algorithm>

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {


void LevelLoadFade::attachScreen(dread::GameObject& screenObject, dread::Image* image) {
  LevelLoadFadeobj = &screenObject;
  fadeImage = image;
}

// Loads no level itself, despite the name: a scene is loaded only through RetGame, which the fade
// out can reach by way of SendRestart.
void LevelLoadFade::FadeAndLoadLevel(glm::vec4 color, float fadeLength, bool fadeIn) {
  LevelLoadFadeobj->setLayer(kFadeLayer);
  fadeImage->color = color;
  LevelLoadFadeobj->SetActive(true);
  startSequence(fadeIn ? DoFadeIn(fadeLength) : DoFadeOut(fadeLength));
}

dread::Sequence LevelLoadFade::DoFadeIn(float fadeLength) {
  float t = 0.0f;
  for (;;) {
    // A length of zero or less ends here at once, so the division below never meets a zero length.
    if (!(t < fadeLength)) {
      LevelLoadFadeobj->SetActive(false);
      co_return;
    }
    // Until the level has shown covered for a moment, the fade stands still.
    if (Time::timeSinceLevelLoad() > kCoveredTime) {
      t += Time::deltaTime();
      glm::vec4 c = fadeImage->color;
      // Opacity falls from 1 to 0: with a length of 2 and t at 0.5, -1.5 / -2 gives 0.75. The
      // clamp catches a last frame that carries t past the length.
      c.a = std::clamp((t - fadeLength) / (0.0f - fadeLength), 0.0f, 1.0f);
      fadeImage->color = c;
    }
    co_await dread::nextFrame();
  }
}

dread::Sequence LevelLoadFade::DoFadeOut(float fadeLength) {
  glm::vec4 c = fadeImage->color;
  c.a = 0.0f;
  fadeImage->color = c;
  // Shows the restart menu and pauses at once; from the next frame on the frame
  // time is 0 and the fade holds near transparent while the menu is up.
  SendRestart();
  float t = 0.0f;
  while (t < fadeLength) {
    t += Time::deltaTime();
    c.a = std::clamp(t / fadeLength, 0.0f, 1.0f);
    fadeImage->color = c;
    co_await dread::nextFrame();
  }
  co_await dread::wait(1.0);
  LevelLoadFadeobj->SetActive(false);
}

// The first call shows the menu and stops time. With isPaused set, a further call reloads the
// level instead.
void LevelLoadFade::SendRestart() {
  if (isPaused) {
    RetGame();
    return;
  }
  isPaused = true;
  restartMenu->SetActive(true);
  Time::setTimeScale(0.0f);
}

// Loads the active scene's own index, so a retry starts the same level over.
void LevelLoadFade::RetGame() { SceneManager::LoadScene(SceneManager::activeBuildIndex()); }

void LevelLoadFade::muteMusic() {
  levelMusic->SetActive(false);
  Debug::Log("Muting music");
}

void LevelLoadFade::unMuteMusic() {
  levelMusic->SetActive(true);
  Debug::Log("Unmuting music");
}

DREAD_REGISTER(LevelLoadFade) {
  r.field(DREAD_NAMED(LevelLoadFade, restartMenu).help("the restart menu panel"))
      .state(DREAD_NAMED(LevelLoadFade, isPaused).help("set once the restart menu has been shown in this scene"))
      .field(DREAD_NAMED(LevelLoadFade, levelMusic).help("the object that plays the level's music"))
      .field(DREAD_NAMED(LevelLoadFade, LevelLoadFadeobj).help("the fade screen object that holds the image (filled in by the player controller at start)"))
      .field(DREAD_NAMED(LevelLoadFade, fadeImage).help("the full-screen image whose colour and opacity are faded (filled in by the player controller at start)"))
      .op(DREAD_NAMED(LevelLoadFade, SendRestart))
      .op(DREAD_NAMED(LevelLoadFade, RetGame))
      .op(DREAD_NAMED(LevelLoadFade, muteMusic))
      .op(DREAD_NAMED(LevelLoadFade, unMuteMusic));
}
DREAD_DESCRIBE(LevelLoadFade, "The level's fade screen: fades in at start, out at death with the restart menu, and reloads the level on retry.")

}  // namespace dread::game
