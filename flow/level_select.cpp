/*
 * Locks or opens level-select buttons by comparing a chapter's counter with the level number set
 * on each button. One macro gives three classes the same start, open, lock and load methods, and a
 * constant row per class tells it which counter and which members to use. The decision is made in
 * start, so a counter that changes later moves a button only if its open or lock operation is
 * called. The counters belong to the ButtonSettings classes and are only read here.
 */
#include "flow/level_select.hpp"

#include "flow/progress.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/family.hpp"
#include "host/core/registry.hpp"

namespace dread::game {


namespace level_select {

// Looks the button up on each call and throws MissingReference when the object has none, so
// callers can use the returned reference without a null test.
dread::Button& ownButton(dread::Behaviour& self) {
  dread::Button* b = self.gameObject().get<dread::Button>();
  if (!b) throw dread::MissingReference{"Button (of its own object)"};
  return *b;
}

// The button is looked up before the picture is touched, so a missing button throws while the
// picture still has its old state.
void open(dread::Behaviour& self, dread::Ref<dread::Image>& picture) {
  ownButton(self).setInteractable(true);
  picture->setEnabled(false);
}

// Sets the opposite of open. Both write fixed values instead of toggling, so they can be called in
// any order or repeatedly.
void lock(dread::Behaviour& self, dread::Ref<dread::Image>& picture) {
  ownButton(self).setInteractable(false);
  picture->setEnabled(true);
}

}  // namespace level_select

// The level-select buttons as a table: a row per chapter twin, naming the
// counter of its chapter's next-level buttons.
namespace {
template <class C>
struct SelectRow {
  // Held by reference, so start compares the counter's value at that moment, after any load made
  // in awake, and not a copy taken when the row was built.
  const RunStatic<int32_t>& counter;
  Member<C, int32_t> level;
  Member<C, Ref<Image>> picture;
};
// The macro finds a row by putting k in front of the class name, so a row must keep this form of
// name.
const SelectRow<LevelManagerUnlocked> kLevelManagerUnlocked{
    ButtonSettings::releasedLevelStatic, DREAD_NAMED(LevelManagerUnlocked, Level).help("the chapter-1 level this button opens (locked above the stored progress)"),
    DREAD_NAMED(LevelManagerUnlocked, Image).help("the lock picture, shown while the level is locked")};
const SelectRow<LevelManagerUnlocked1> kLevelManagerUnlocked1{
    ButtonSettings1::releasedLevelStatic1, DREAD_NAMED(LevelManagerUnlocked1, LevelNew).help("the chapter-2 level this button opens (locked above the stored progress)"),
    DREAD_NAMED(LevelManagerUnlocked1, Image1).help("the lock picture, shown while the level is locked")};
const SelectRow<LevelManagerUnlocked2> kLevelManagerUnlocked2{
    ButtonSettings2::releasedLevelStatic2, DREAD_NAMED(LevelManagerUnlocked2, LevelNew2).help("the chapter-3 level this button opens (locked above the stored progress)"),
    DREAD_NAMED(LevelManagerUnlocked2, Image2).help("the lock picture, shown while the level is locked")};
}  // namespace

// Each twin: decided once before its first frame; open, locked and the load.
#define LEVEL_SELECT(Class, Unlocked, Locked, Select)                                   \
  void Class::start() {                                                                 \
    if (k##Class.counter >= this->*k##Class.level.ptr) Unlocked();                      \
    else Locked();                                                                      \
  }                                                                                     \
  void Class::Unlocked() { level_select::open(*this, this->*k##Class.picture.ptr); }    \
  void Class::Locked() { level_select::lock(*this, this->*k##Class.picture.ptr); }      \
  void Class::Select(std::string scene) { SceneManager::LoadScene(scene); }             \
  DREAD_REGISTER(Class) {                                                               \
    r.fields(k##Class.level, k##Class.picture)                                          \
        .ops(DREAD_NAMED(Self, Unlocked), DREAD_NAMED(Self, Locked)).sceneOp(DREAD_NAMED(Self, Select)); \
  }

// With the counter at 3, a button whose Level is 3 opens and one whose Level is 4 is locked. A
// Level left at its default of 0 opens for any counter from 0 up.
LEVEL_SELECT(LevelManagerUnlocked, Levelunlocked, Levellocked, LevelSelect)
DREAD_DESCRIBE(LevelManagerUnlocked, "A chapter-1 level-select button: open or locked by the stored progress, loading its level when chosen.")
LEVEL_SELECT(LevelManagerUnlocked1, Levelunlocked1, Levellocked1, LevelSelect1)
DREAD_DESCRIBE(LevelManagerUnlocked1, "A chapter-2 level-select button: open or locked by the stored progress, loading its level when chosen.")
LEVEL_SELECT(LevelManagerUnlocked2, Levelunlocked2, Levellocked2, LevelSelect2)
DREAD_DESCRIBE(LevelManagerUnlocked2, "A chapter-3 level-select button: open or locked by the stored progress, loading its level when chosen.")

void LoadZoviMapExplore::start() { Levelunlocked(); }
// Sets the button directly instead of calling open, which needs a lock picture that this class
// does not have.
void LoadZoviMapExplore::Levelunlocked() { level_select::ownButton(*this).setInteractable(true); }
void LoadZoviMapExplore::LevelSelect(std::string scene) { SceneManager::LoadScene(scene); }

DREAD_REGISTER(LoadZoviMapExplore) { r.op(DREAD_NAMED(Self, Levelunlocked)).sceneOp(DREAD_NAMED(Self, LevelSelect)); }
DREAD_DESCRIBE(LoadZoviMapExplore, "A level-select button that is always open and loads the scene it is given.")

}  // namespace dread::game
