#include "flow/progress.hpp"

#include "host/core/registry.hpp"

namespace dread::game {


namespace progress {

void load(RunStatic<int32_t>& counter, std::string_view key) {
  if (Prefs::HasKey(key)) counter = Prefs::GetInt(key, counter);
}

void unlock(RunStatic<int32_t>& counter, std::string_view key, int32_t releasedLevel) {
  if (releasedLevel < counter) return;
  counter = releasedLevel;
  Prefs::SetInt(key, releasedLevel);
}

void nextLevel(RunStatic<int32_t>& counter, std::string_view key, int32_t releasedLevel, const std::string& scene) {
  SceneManager::LoadScene(scene);
  unlock(counter, key, releasedLevel);
}

}  // namespace progress

RunStatic<int32_t> ButtonSettings::releasedLevelStatic{progress::kFirstLevel};
RunStatic<int32_t> ButtonSettings1::releasedLevelStatic1{progress::kFirstLevelNew};
RunStatic<int32_t> ButtonSettings2::releasedLevelStatic2{progress::kFirstLevelNew2};

void ButtonSettings::awake() { progress::load(releasedLevelStatic, progress::kLevel); }
void ButtonSettings::ButtonNextLevel() {
  progress::nextLevel(releasedLevelStatic, progress::kLevel, releasedLevel, nextLevel);
}
void ButtonSettings::ButtonMenu() { SceneManager::LoadScene("level0"); }

void ButtonSettings1::awake() { progress::load(releasedLevelStatic1, progress::kLevelNew); }
void ButtonSettings1::ButtonNextLevel1() {
  progress::nextLevel(releasedLevelStatic1, progress::kLevelNew, releasedLevel1, nextLevel1);
}
void ButtonSettings1::ButtonMenu1() { SceneManager::LoadScene("level0"); }

void ButtonSettings2::awake() { progress::load(releasedLevelStatic2, progress::kLevelNew2); }
void ButtonSettings2::ButtonNextLevel2() {
  progress::nextLevel(releasedLevelStatic2, progress::kLevelNew2, releasedLevel2, nextLevel2);
}
void ButtonSettings2::ButtonMenu2() { SceneManager::LoadScene("level0"); }

DREAD_REGISTER(ButtonSettings) {
  r.field("releasedLevel", &ButtonSettings::releasedLevel)
      .field("nextLevel", &ButtonSettings::nextLevel)
      .op("ButtonNextLevel", &ButtonSettings::ButtonNextLevel)
      .op("ButtonMenu", &ButtonSettings::ButtonMenu);
}
DREAD_REGISTER(ButtonSettings1) {
  r.field("releasedLevel1", &ButtonSettings1::releasedLevel1)
      .field("nextLevel1", &ButtonSettings1::nextLevel1)
      .op("ButtonNextLevel1", &ButtonSettings1::ButtonNextLevel1)
      .op("ButtonMenu1", &ButtonSettings1::ButtonMenu1);
}
DREAD_REGISTER(ButtonSettings2) {
  r.field("releasedLevel2", &ButtonSettings2::releasedLevel2)
      .field("nextLevel2", &ButtonSettings2::nextLevel2)
      .op("ButtonNextLevel2", &ButtonSettings2::ButtonNextLevel2)
      .op("ButtonMenu2", &ButtonSettings2::ButtonMenu2);
}

}  // namespace dread::game
