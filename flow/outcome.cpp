#include "flow/outcome.hpp"

#include "flow/progress.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread::game {


namespace {

// The frame step of every level-complete screen, before its record operation.
void pause(dread::Ref<dread::GameObject>& levelSound) {
  Time::setTimeScale(0.0f);
  levelSound->SetActive(false);
}

// Leaving a level-complete screen: time and the level's sound back, then the
// load (by name, or by build index to replay).
template <class SceneId>
void leave(dread::Ref<dread::GameObject>& levelSound, const SceneId& scene) {
  Time::setTimeScale(1.0f);
  levelSound->SetActive(true);
  SceneManager::LoadScene(scene);
}

const std::string kMainMenu = "level0";

}  // namespace

RunStatic<int32_t> LevelEndNextMM::releasedLevelStatic{progress::kFirstLevel};
RunStatic<int32_t> LevelEndNextMM1::releasedLevelStatic1{progress::kFirstLevelNew};
RunStatic<int32_t> LevelEndNextMM2::releasedLevelStatic2{progress::kFirstLevelNew2};

void LevelEndNextMM::awake() { progress::load(releasedLevelStatic, progress::kLevel); }
void LevelEndNextMM::update() {
  pause(LevelSound);
  NextMission();
}
void LevelEndNextMM::NextMission() {
  AudioListener::setVolume(1.0f);
  progress::unlock(releasedLevelStatic, progress::kLevel, releasedLevel);
}
// Unlike its chapter twins, it goes on with the game still paused.
void LevelEndNextMM::StartNewLevel() { SceneManager::LoadScene(nextLevel); }
void LevelEndNextMM::RestartLevel() { leave(LevelSound, SceneManager::activeBuildIndex()); }
void LevelEndNextMM::mainMenu() { leave(LevelSound, kMainMenu); }

void LevelEndNextMM1::awake() { progress::load(releasedLevelStatic1, progress::kLevelNew); }
void LevelEndNextMM1::update() {
  pause(LevelSound);
  NextMission1();
}
void LevelEndNextMM1::NextMission1() { progress::unlock(releasedLevelStatic1, progress::kLevelNew, releasedLevel1); }
void LevelEndNextMM1::StartNewLevel1() { leave(LevelSound, nextLevel1); }
void LevelEndNextMM1::mainMenu() { leave(LevelSound, kMainMenu); }
void LevelEndNextMM1::ButtonMenu1() { leave(LevelSound, kMainMenu); }

void LevelEndNextMM2::awake() { progress::load(releasedLevelStatic2, progress::kLevelNew2); }
void LevelEndNextMM2::update() {
  pause(LevelSound);
  NextMission2();
}
void LevelEndNextMM2::NextMission2() { progress::unlock(releasedLevelStatic2, progress::kLevelNew2, releasedLevel2); }
void LevelEndNextMM2::StartNewLevel2() { leave(LevelSound, nextLevel2); }
void LevelEndNextMM2::mainMenu() { leave(LevelSound, kMainMenu); }
void LevelEndNextMM2::ButtonMenu2() { leave(LevelSound, kMainMenu); }

void MissionFailedNew::update() {
  Time::setTimeScale(0.0f);
  AudioListener::setVolume(0.0f);
  Debug::Log("ShowAds");
}
// Neither button restores time or volume: the next scene's menus do.
void MissionFailedNew::replayLevel() { SceneManager::LoadScene(SceneManager::activeBuildIndex()); }
void MissionFailedNew::mainMenu() { SceneManager::LoadScene("level0"); }

DREAD_REGISTER(LevelEndNextMM) {
  r.field("LevelSound", &LevelEndNextMM::LevelSound)
      .field("releasedLevel", &LevelEndNextMM::releasedLevel)
      .field("nextLevel", &LevelEndNextMM::nextLevel)
      .op("NextMission", &LevelEndNextMM::NextMission)
      .op("StartNewLevel", &LevelEndNextMM::StartNewLevel)
      .op("RestartLevel", &LevelEndNextMM::RestartLevel)
      .op("mainMenu", &LevelEndNextMM::mainMenu);
}
DREAD_REGISTER(LevelEndNextMM1) {
  r.field("LevelSound", &LevelEndNextMM1::LevelSound)
      .field("releasedLevel1", &LevelEndNextMM1::releasedLevel1)
      .field("nextLevel1", &LevelEndNextMM1::nextLevel1)
      .op("NextMission1", &LevelEndNextMM1::NextMission1)
      .op("StartNewLevel1", &LevelEndNextMM1::StartNewLevel1)
      .op("mainMenu", &LevelEndNextMM1::mainMenu)
      .op("ButtonMenu1", &LevelEndNextMM1::ButtonMenu1);
}
DREAD_REGISTER(LevelEndNextMM2) {
  r.field("LevelSound", &LevelEndNextMM2::LevelSound)
      .field("releasedLevel2", &LevelEndNextMM2::releasedLevel2)
      .field("nextLevel2", &LevelEndNextMM2::nextLevel2)
      .op("NextMission2", &LevelEndNextMM2::NextMission2)
      .op("StartNewLevel2", &LevelEndNextMM2::StartNewLevel2)
      .op("mainMenu", &LevelEndNextMM2::mainMenu)
      .op("ButtonMenu2", &LevelEndNextMM2::ButtonMenu2);
}
DREAD_REGISTER(MissionFailedNew) {
  r.op("replayLevel", &MissionFailedNew::replayLevel).op("mainMenu", &MissionFailedNew::mainMenu);
}

}  // namespace dread::game
