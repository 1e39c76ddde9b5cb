#include "flow/level_end.hpp"

#include "flow/progress.hpp"
#include "host/core/names.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {


namespace level_end {

void fadeToLevel(dread::Ref<dread::Animator>& animator) { animator->SetTrigger("FadeOut"); }

void fire(dread::Ref<dread::Animator>& animator, RunStatic<int32_t>& counter, int32_t releasedLevel) {
  fadeToLevel(animator);
  progress::unlock(counter, progress::kLevel, releasedLevel);
}

}  // namespace level_end

RunStatic<int32_t> EndAutoUnlockLevel::releasedLevelStatic{progress::kFirstLevel};
RunStatic<int32_t> EndUnlockLevel::releasedLevelStatic{progress::kFirstLevel};
RunStatic<int32_t> EnterUnlockLevel::releasedLevelStatic{progress::kFirstLevel};

void EndAutoUnlockLevel::awake() { progress::load(releasedLevelStatic, progress::kLevel); }
void EndAutoUnlockLevel::update() { level_end::fire(animator, releasedLevelStatic, releasedLevel); }
void EndAutoUnlockLevel::FadeToLevel() { level_end::fadeToLevel(animator); }
void EndAutoUnlockLevel::OnFadeComplete() { SceneManager::LoadScene(nextLevel); }
void EndAutoUnlockLevel::ButtonMenu() { SceneManager::LoadScene("MenuLevel"); }

void EndUnlockLevel::awake() { progress::load(releasedLevelStatic, progress::kLevel); }
void EndUnlockLevel::onTriggerStay(dread::GameObject& other) {
  if (Controls::GetButton(names::kUse) && other.compareTag(playerTag()))
    level_end::fire(animator, releasedLevelStatic, releasedLevel);
}
void EndUnlockLevel::FadeToLevel() { level_end::fadeToLevel(animator); }
void EndUnlockLevel::OnFadeComplete() { SceneManager::LoadScene(nextLevel); }
void EndUnlockLevel::ButtonMenu() { SceneManager::LoadScene("MenuLevel"); }

void EnterUnlockLevel::awake() { progress::load(releasedLevelStatic, progress::kLevel); }
void EnterUnlockLevel::onTriggerEnter(dread::GameObject& other) {
  if (other.compareTag(playerTag())) level_end::fire(animator, releasedLevelStatic, releasedLevel);
}
void EnterUnlockLevel::FadeToLevel() { level_end::fadeToLevel(animator); }
void EnterUnlockLevel::OnFadeComplete() { SceneManager::LoadScene(nextLevel); }
void EnterUnlockLevel::ButtonMenu() { SceneManager::LoadScene("MenuLevel"); }

void EndUnlockLevelNew::onTriggerEnter(dread::GameObject&) { level_end::fadeToLevel(animator); }
void EndUnlockLevelNew::FadeToLevel() { level_end::fadeToLevel(animator); }
void EndUnlockLevelNew::OnFadeComplete() { SceneManager::LoadScene(nextLevel); }

DREAD_REGISTER(EndAutoUnlockLevel) {
  r.field("releasedLevel", &EndAutoUnlockLevel::releasedLevel)
      .field("nextLevel", &EndAutoUnlockLevel::nextLevel)
      .field("animator", &EndAutoUnlockLevel::animator)
      .op("FadeToLevel", &EndAutoUnlockLevel::FadeToLevel)
      .op("OnFadeComplete", &EndAutoUnlockLevel::OnFadeComplete)
      .op("ButtonMenu", &EndAutoUnlockLevel::ButtonMenu);
}
DREAD_REGISTER(EndUnlockLevel) {
  r.field("releasedLevel", &EndUnlockLevel::releasedLevel)
      .field("nextLevel", &EndUnlockLevel::nextLevel)
      .field("animator", &EndUnlockLevel::animator)
      .op("FadeToLevel", &EndUnlockLevel::FadeToLevel)
      .op("OnFadeComplete", &EndUnlockLevel::OnFadeComplete)
      .op("ButtonMenu", &EndUnlockLevel::ButtonMenu);
}
DREAD_REGISTER(EnterUnlockLevel) {
  r.field("releasedLevel", &EnterUnlockLevel::releasedLevel)
      .field("nextLevel", &EnterUnlockLevel::nextLevel)
      .field("animator", &EnterUnlockLevel::animator)
      .op("FadeToLevel", &EnterUnlockLevel::FadeToLevel)
      .op("OnFadeComplete", &EnterUnlockLevel::OnFadeComplete)
      .op("ButtonMenu", &EnterUnlockLevel::ButtonMenu);
}
DREAD_REGISTER(EndUnlockLevelNew) {
  r.field("nextLevel", &EndUnlockLevelNew::nextLevel)
      .field("animator", &EndUnlockLevelNew::animator)
      .op("FadeToLevel", &EndUnlockLevelNew::FadeToLevel)
      .op("OnFadeComplete", &EndUnlockLevelNew::OnFadeComplete);
}

}  // namespace dread::game
