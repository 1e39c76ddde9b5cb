#pragma once
// Outcome screens. The scene switches one on at the end of a level or when a
// mission fails; from then on it pauses the game in every frame until the
// scene is left. The level-complete screens, one per chapter, also record
// progress with the unlock rule in every frame.
#include <cstdint>
#include <string>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/services.hpp"

namespace dread::game {

class LevelEndNextMM : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;
  void NextMission();
  void StartNewLevel();
  void RestartLevel();
  void mainMenu();

  dread::Ref<dread::GameObject> LevelSound;
  int32_t releasedLevel = 0;
  std::string nextLevel;
  static dread::RunStatic<int32_t> releasedLevelStatic;
};

class LevelEndNextMM1 : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;
  void NextMission1();
  void StartNewLevel1();
  void mainMenu();
  void ButtonMenu1();

  dread::Ref<dread::GameObject> LevelSound;
  int32_t releasedLevel1 = 0;
  std::string nextLevel1;
  static dread::RunStatic<int32_t> releasedLevelStatic1;
};

class LevelEndNextMM2 : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;
  void NextMission2();
  void StartNewLevel2();
  void mainMenu();
  void ButtonMenu2();

  dread::Ref<dread::GameObject> LevelSound;
  int32_t releasedLevel2 = 0;
  std::string nextLevel2;
  static dread::RunStatic<int32_t> releasedLevelStatic2;
};

// Mission failed: pauses and silences the game in every frame and asks for an ad.
class MissionFailedNew : public dread::Behaviour {
 public:
  void update() override;
  void replayLevel();
  void mainMenu();
};

}  // namespace dread::game
