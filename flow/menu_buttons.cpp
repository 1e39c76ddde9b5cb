/*
 * Holds small behaviours for menu screens: button targets that load a scene, turn a slide or quit,
 * and two that reset global state in start. They share no state, and each works only from the
 * scene name and object references set on it. The button methods are registered as operations,
 * while the two resets act by themselves and register nothing.
 */
#include "flow/menu_buttons.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

void BackButton::BackButtonMenu() { SceneManager::LoadScene(nextLevel); }

void NextSlideButton::ButtonNextSlide() {
  // The four objects form two pairs, a picture and its level buttons for each slide. All four
  // references are used without a test, so a scene has to set every one. The states are fixed
  // values, so a second press changes nothing further.
  slideImage->SetActive(false);
  slide2Image->SetActive(true);
  nextSlideLevel->SetActive(true);
  oldSlideLevel->SetActive(false);
}

// The request returns at once, so the loading picture replaces the slide in
// this frame while the next scene loads at its end. No level is released.
void SlideButton::ButtonNextLevel() {
  SceneManager::LoadScene(nextLevel);
  slideImage->SetActive(false);
  loadingImage->SetActive(true);
}

// The target is fixed here; nextLevel serves only ButtonNextLevel.
void SlideButton::ButtonMenu() { SceneManager::LoadScene("MenuLevel"); }

// The time scale is global and outlives a scene change. A scene entered from a paused screen, such
// as the mission-failed one, would otherwise begin with time at 0 and its scaled animations
// standing still.
void PlayAnim::start() { Time::setTimeScale(1.0f); }

// The first argument releases the cursor and the second makes it visible. This is done once, so
// code that locks the cursor later takes precedence.
void mouseUnlock::start() { Controls::setCursor(false, true); }

void ApplicationManager::Quit() { Application::Quit(); }

DREAD_REGISTER(BackButton) { r.sceneName(DREAD_NAMED(BackButton, nextLevel).help("the scene loaded when pressed")).op(DREAD_NAMED(BackButton, BackButtonMenu)); }
DREAD_DESCRIBE(BackButton, "A button target that loads nextLevel.")
DREAD_REGISTER(NextSlideButton) {
  r.field(DREAD_NAMED(NextSlideButton, slideImage).help("the current slide, hidden"))
      .field(DREAD_NAMED(NextSlideButton, slide2Image).help("the next slide, shown"))
      .field(DREAD_NAMED(NextSlideButton, nextSlideLevel).help("the next slide's level buttons, shown"))
      .field(DREAD_NAMED(NextSlideButton, oldSlideLevel).help("the current slide's level buttons, hidden"))
      .op(DREAD_NAMED(NextSlideButton, ButtonNextSlide));
}
DREAD_DESCRIBE(NextSlideButton, "Turns a slide show one slide on: hides the current slide and its level, shows the next.")
DREAD_REGISTER(SlideButton) {
  r.sceneName(DREAD_NAMED(SlideButton, nextLevel).help("the scene ButtonNextLevel loads behind the loading picture"))
      .field(DREAD_NAMED(SlideButton, slideImage).help("the slide hidden when going on"))
      .field(DREAD_NAMED(SlideButton, loadingImage).help("the loading picture shown while the next level loads"))
      .op(DREAD_NAMED(SlideButton, ButtonNextLevel))
      .op(DREAD_NAMED(SlideButton, ButtonMenu));
}
DREAD_DESCRIBE(SlideButton, "A slide's buttons: on to nextLevel behind a loading picture, or back to the level-select menu.")
DREAD_REGISTER(PlayAnim) { (void)r; }
DREAD_DESCRIBE(PlayAnim, "Puts the time scale back to 1 when its scene starts, so a menu's animations play.")
DREAD_REGISTER(mouseUnlock) { (void)r; }
DREAD_DESCRIBE(mouseUnlock, "Frees and shows the cursor when its scene starts, for menus.")
DREAD_REGISTER(ApplicationManager) { r.op(DREAD_NAMED(ApplicationManager, Quit)); }
DREAD_DESCRIBE(ApplicationManager, "A button target that quits the app.")

}  // namespace dread::game
