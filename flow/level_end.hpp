#pragma once
// Level-end triggers of chapter 1. Each sets the fade screen's "FadeOut"
// trigger; the fade-out clip ends with the animation event OnFadeComplete,
// which loads nextLevel. The triggers keep no state: they fire as often as
// their condition holds.
#include <cstdint>
#include <string>

#include "host/platform/animation.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace level_end {

// Sets "FadeOut" on the fade screen's animator.
void fadeToLevel(dread::Ref<dread::Animator>& animator);
// The steps of a releasing trigger when it fires: the fade, then the unlock rule on "Level".
void fire(dread::Ref<dread::Animator>& animator, dread::RunStatic<int32_t>& counter, int32_t releasedLevel);

}  // namespace level_end

// Fires in every frame while it is enabled, so its object stays off until the
// level's end switches it on.
class EndAutoUnlockLevel : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;
  void FadeToLevel();
  void OnFadeComplete();
  void ButtonMenu();

  int32_t releasedLevel = 0;
  std::string nextLevel;
  dread::Ref<dread::Animator> animator;
  static dread::RunStatic<int32_t> releasedLevelStatic;
};

// Fires at each physics step while the player stands in its volume holding Use.
class EndUnlockLevel : public dread::Behaviour {
 public:
  void awake() override;
  void onTriggerStay(dread::GameObject& other) override;
  void FadeToLevel();
  void OnFadeComplete();
  void ButtonMenu();

  int32_t releasedLevel = 0;
  std::string nextLevel;
  dread::Ref<dread::Animator> animator;
  static dread::RunStatic<int32_t> releasedLevelStatic;
};

// Fires when the player enters its volume.
class EnterUnlockLevel : public dread::Behaviour {
 public:
  void awake() override;
  void onTriggerEnter(dread::GameObject& other) override;
  void FadeToLevel();
  void OnFadeComplete();
  void ButtonMenu();

  int32_t releasedLevel = 0;
  std::string nextLevel;
  dread::Ref<dread::Animator> animator;
  static dread::RunStatic<int32_t> releasedLevelStatic;
};

// Fades out for any body that enters its volume; releases nothing.
class EndUnlockLevelNew : public dread::Behaviour {
 public:
  void onTriggerEnter(dread::GameObject& other) override;
  void FadeToLevel();
  void OnFadeComplete();

  std::string nextLevel;
  dread::Ref<dread::Animator> animator;
};

}  // namespace dread::game
