#include "flow/pause_menu.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/platform/ads.hpp"
#include "host/platform/input.hpp"
#include "host/platform/store.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace {
const PrefKey kMusicVolume{"MusicVolume"};
constexpr float kDefaultMusicVolume = 0.75f;
}  // namespace

// ---- PauseMenu -----------------------------------------------------------------------

// Undoes the pause or silence an outcome screen of the previous scene left.
void PauseMenu::awake() {
  AudioListener::setVolume(1.0f);
  Time::setTimeScale(1.0f);
  AdMediation::instance().showInterstitial();
  Debug::Log("Showing the mediation interstitial");
}

// Escape and Tab each toggle, so both in one frame leave the game as it was.
void PauseMenu::update() {
  if (Controls::GetKeyDown(KeyCode::Escape)) toggle();
  if (Controls::GetKeyDown(KeyCode::Tab)) toggle();
}

// A game that another screen paused (the restart menu after the player's
// death) is not this menu's to pause or resume: a key then does nothing.
void PauseMenu::toggle() {
  if (isPaused) ResumeGame();
  else if (Time::timeScale() != 0.0f) PauseGame();
}

void PauseMenu::PauseGame() {
  isPaused = true;
  pauseMenu->SetActive(true);
  Time::setTimeScale(0.0f);
  LevelSound->SetActive(false);
}

void PauseMenu::ResumeGame() {
  isPaused = false;
  LevelSound->SetActive(true);
  pauseMenu->SetActive(false);
  Time::setTimeScale(1.0f);
}

// Both leave the time scale as it is: the next scene's menus reset it.
void PauseMenu::MainMenu() { SceneManager::LoadScene("level0"); }
void PauseMenu::replayLevel() { SceneManager::LoadScene(SceneManager::activeBuildIndex()); }

// ---- volume --------------------------------------------------------------------------

// Reaches the listener only through the slider's own value-changed binding.
void SetVolume::start() { slider->setValue(Prefs::GetFloat(kMusicVolume, kDefaultMusicVolume)); }

void SetVolume::SetLevel(float sliderValue) {
  Prefs::SetFloat(kMusicVolume, sliderValue);
  AudioListener::setVolume(sliderValue);
}

void VolumeValueChange::SetVolume(float vol) { AudioListener::setVolume(vol); }

DREAD_REGISTER(PauseMenu) {
  r.field(DREAD_NAMED(PauseMenu, pauseMenu).help("the pause panel, shown while paused").required())
      .state(DREAD_NAMED(PauseMenu, isPaused).help("whether the game is paused by this menu"))
      .field(DREAD_NAMED(PauseMenu, LevelSound).help("the object that plays the level's sound; switched off while paused").required())
      .op(DREAD_NAMED(PauseMenu, PauseGame))
      .op(DREAD_NAMED(PauseMenu, ResumeGame))
      .op(DREAD_NAMED(PauseMenu, MainMenu))
      .op(DREAD_NAMED(PauseMenu, replayLevel));
}
DREAD_DESCRIBE(PauseMenu, "A level's pause menu: Escape or Tab pauses and resumes; resume, replay and main-menu buttons. At the level's start it also asks the ad mediation for an interstitial (the timeline's `ads` lines).")
DREAD_REGISTER(SetVolume) { r.field(DREAD_NAMED(SetVolume, slider).help("the music volume slider, 0..1, stored as MusicVolume").required()).op(DREAD_NAMED(SetVolume, SetLevel)); }
DREAD_DESCRIBE(SetVolume, "Sets the listener volume from a slider without storing it.")
DREAD_REGISTER(VolumeValueChange) { r.op(DREAD_NAMED(VolumeValueChange, SetVolume)); }
DREAD_DESCRIBE(VolumeValueChange, "A volume slider's listener: SetVolume sets the listener volume to the slider's value; it stores nothing and does nothing at start.")

}  // namespace dread::game
