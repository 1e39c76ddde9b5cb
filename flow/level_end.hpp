#pragma once
// Level-end triggers of chapter 1. Each sets the fade screen's "FadeOut"
// trigger; the fade-out clip ends with the animation event OnFadeComplete,
// which loads nextLevel. The triggers keep no state: they fire as often as
// their condition holds.
#include <concepts>
#include <cstdint>
#include <string>

#include "host/platform/animation.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace level_end {

// What every level-end trigger declares for the helpers.
template <class C>
concept LevelEnd = std::derived_from<C, dread::Behaviour> && requires(C& c) {
  { c.nextLevel } -> std::same_as<std::string&>;
  { c.animator } -> std::same_as<dread::Ref<dread::Animator>&>;
};
// One that also releases a chapter-1 level when it fires.
template <class C>
concept ReleasingEnd = LevelEnd<C> && requires(C& c) {
  { c.releasedLevel } -> std::same_as<int32_t&>;
  { C::releasedLevelStatic } -> std::same_as<dread::RunStatic<int32_t>&>;
};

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
