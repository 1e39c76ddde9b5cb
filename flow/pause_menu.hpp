#pragma once
// A level's pause menu, and the music volume: the slider that stores it and a
// setter that only changes the listener volume.
#include <string>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

class PauseMenu : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;
  void PauseGame();
  void ResumeGame();
  void MainMenu();
  void replayLevel();

  dread::Ref<dread::GameObject> pauseMenu;
  bool isPaused = false;
  dread::Ref<dread::GameObject> LevelSound;

 private:
  void toggle();
};

class SetVolume : public dread::Behaviour {
 public:
  void start() override;
  void SetLevel(float sliderValue);

  dread::Ref<dread::Slider> slider;
};

class VolumeValueChange : public dread::Behaviour {
 public:
  void SetVolume(float vol);
};

}  // namespace dread::game
