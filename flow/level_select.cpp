#include "flow/level_select.hpp"

#include "flow/progress.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread::game {


namespace level_select {

dread::Button& ownButton(dread::Behaviour& self) {
  dread::Button* b = self.gameObject().get<dread::Button>();
  if (!b) throw dread::MissingReference{"Button (of its own object)"};
  return *b;
}

void open(dread::Behaviour& self, dread::Ref<dread::Image>& picture) {
  ownButton(self).setInteractable(true);
  picture->setEnabled(false);
}

void lock(dread::Behaviour& self, dread::Ref<dread::Image>& picture) {
  ownButton(self).setInteractable(false);
  picture->setEnabled(true);
}

}  // namespace level_select

void LevelManagerUnlocked::start() {
  if (ButtonSettings::releasedLevelStatic >= Level) Levelunlocked();
  else Levellocked();
}
void LevelManagerUnlocked::Levelunlocked() { level_select::open(*this, Image); }
void LevelManagerUnlocked::Levellocked() { level_select::lock(*this, Image); }
void LevelManagerUnlocked::LevelSelect(std::string scene) { SceneManager::LoadScene(scene); }

void LevelManagerUnlocked1::start() {
  if (ButtonSettings1::releasedLevelStatic1 >= LevelNew) Levelunlocked1();
  else Levellocked1();
}
void LevelManagerUnlocked1::Levelunlocked1() { level_select::open(*this, Image1); }
void LevelManagerUnlocked1::Levellocked1() { level_select::lock(*this, Image1); }
void LevelManagerUnlocked1::LevelSelect1(std::string scene) { SceneManager::LoadScene(scene); }

void LevelManagerUnlocked2::start() {
  if (ButtonSettings2::releasedLevelStatic2 >= LevelNew2) Levelunlocked2();
  else Levellocked2();
}
void LevelManagerUnlocked2::Levelunlocked2() { level_select::open(*this, Image2); }
void LevelManagerUnlocked2::Levellocked2() { level_select::lock(*this, Image2); }
void LevelManagerUnlocked2::LevelSelect2(std::string scene) { SceneManager::LoadScene(scene); }

void LoadZoviMapExplore::start() { Levelunlocked(); }
void LoadZoviMapExplore::Levelunlocked() { level_select::ownButton(*this).setInteractable(true); }
void LoadZoviMapExplore::LevelSelect(std::string scene) { SceneManager::LoadScene(scene); }

DREAD_REGISTER(LevelManagerUnlocked) {
  r.field("Level", &LevelManagerUnlocked::Level)
      .field("Image", &LevelManagerUnlocked::Image)
      .op("Levelunlocked", &LevelManagerUnlocked::Levelunlocked)
      .op("Levellocked", &LevelManagerUnlocked::Levellocked)
      .op("LevelSelect", &LevelManagerUnlocked::LevelSelect);
}
DREAD_REGISTER(LevelManagerUnlocked1) {
  r.field("LevelNew", &LevelManagerUnlocked1::LevelNew)
      .field("Image1", &LevelManagerUnlocked1::Image1)
      .op("Levelunlocked1", &LevelManagerUnlocked1::Levelunlocked1)
      .op("Levellocked1", &LevelManagerUnlocked1::Levellocked1)
      .op("LevelSelect1", &LevelManagerUnlocked1::LevelSelect1);
}
DREAD_REGISTER(LevelManagerUnlocked2) {
  r.field("LevelNew2", &LevelManagerUnlocked2::LevelNew2)
      .field("Image2", &LevelManagerUnlocked2::Image2)
      .op("Levelunlocked2", &LevelManagerUnlocked2::Levelunlocked2)
      .op("Levellocked2", &LevelManagerUnlocked2::Levellocked2)
      .op("LevelSelect2", &LevelManagerUnlocked2::LevelSelect2);
}
DREAD_REGISTER(LoadZoviMapExplore) {
  r.op("Levelunlocked", &LoadZoviMapExplore::Levelunlocked).op("LevelSelect", &LoadZoviMapExplore::LevelSelect);
}

}  // namespace dread::game
