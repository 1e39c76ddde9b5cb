#include "flow/level_end.hpp"

#include "flow/progress.hpp"
#include "host/core/names.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace level_end {

// Which bodies fire a trigger, in the hook that it overrides.
enum class Body { Player, PlayerHoldingUse, Any };
struct EndRow {
  Body body;
};

template <LevelEnd C>
void fadeToLevel(C& self) {
  self.animator->SetTrigger("FadeOut");
}

// Firing: the fade, then (for a releasing trigger) the unlock rule on "Level".
template <LevelEnd C>
void fire(C& self) {
  fadeToLevel(self);
  if constexpr (ReleasingEnd<C>) progress::unlock(C::releasedLevelStatic, progress::kLevel, self.releasedLevel);
}

template <LevelEnd C>
void fireFor(C& self, const EndRow& row, const GameObject& other) {
  if (row.body == Body::PlayerHoldingUse && !Controls::GetButton(names::kUse)) return;
  if (row.body != Body::Any && !other.compareTag(playerTag())) return;
  fire(self);
}

template <LevelEnd C>
void describe(Reflect<C>& r) {
  if constexpr (ReleasingEnd<C>) r.field(DREAD_NAMED(C, releasedLevel).help("the chapter-1 progress stored when the level ends (the highest level open in level select)"));
  r.sceneName(DREAD_NAMED(C, nextLevel).help("the scene loaded when the fade is complete")).field(DREAD_NAMED(C, animator).help("the animator whose \"FadeOut\" trigger starts the fade; its clip event calls OnFadeComplete"))
      .ops(DREAD_NAMED(C, FadeToLevel), DREAD_NAMED(C, OnFadeComplete));
  if constexpr (ReleasingEnd<C>) r.op(DREAD_NAMED(C, ButtonMenu));
}

}  // namespace level_end

using level_end::Body;

// The triggers as a table: the bodies that fire each one (EndAutoUnlockLevel
// fires in every frame and has no row).
namespace {
constexpr level_end::EndRow kEndUnlockLevel{Body::PlayerHoldingUse};
constexpr level_end::EndRow kEnterUnlockLevel{Body::Player};
constexpr level_end::EndRow kEndUnlockLevelNew{Body::Any};
}  // namespace

// Every trigger: the fade and the load that its clip's end event asks for.
#define LEVEL_END(Class)                                                  \
  void Class::FadeToLevel() { level_end::fadeToLevel(*this); }            \
  void Class::OnFadeComplete() { SceneManager::LoadScene(nextLevel); }    \
  DREAD_REGISTER(Class) { level_end::describe(r); }
// A releasing one: its chapter-1 counter, loaded when it is created, and the menu button.
#define RELEASING_END(Class)                                                          \
  RunStatic<int32_t> Class::releasedLevelStatic{progress::kFirstLevel};               \
  void Class::awake() { progress::load(releasedLevelStatic, progress::kLevel); }      \
  void Class::ButtonMenu() { SceneManager::LoadScene("MenuLevel"); }                  \
  LEVEL_END(Class)
// The hook that fires it, through its row.
#define END_FIRES_ON(Class, hook) \
  void Class::hook(GameObject& other) { level_end::fireFor(*this, k##Class, other); }

RELEASING_END(EndAutoUnlockLevel)
DREAD_DESCRIBE(EndAutoUnlockLevel, "Level end that fires every frame once its object is on: fades out, raises the chapter-1 progress, then loads nextLevel.")
RELEASING_END(EndUnlockLevel)
DREAD_DESCRIBE(EndUnlockLevel, "Level end for the player holding Use in its volume: fades out, raises the chapter-1 progress, then loads nextLevel.")
RELEASING_END(EnterUnlockLevel)
DREAD_DESCRIBE(EnterUnlockLevel, "Level end for the player entering its volume: fades out, raises the chapter-1 progress, then loads nextLevel.")
LEVEL_END(EndUnlockLevelNew)
DREAD_DESCRIBE(EndUnlockLevelNew, "Level end for any body entering its volume: fades out and loads nextLevel, releasing no level.")

void EndAutoUnlockLevel::update() { level_end::fire(*this); }
END_FIRES_ON(EndUnlockLevel, onTriggerStay)
END_FIRES_ON(EnterUnlockLevel, onTriggerEnter)
END_FIRES_ON(EndUnlockLevelNew, onTriggerEnter)

}  // namespace dread::game
