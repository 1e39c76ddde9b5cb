/*
 * Moves chapter progress between the preference store and class-wide counters, and builds the
 * three next-level button classes on top of that. A button's awake pulls the stored number into
 * its class's counter; a press requests the scene and then pushes the button's level through the
 * unlock rule. All instances of one class share one counter, so awake must have run before a press
 * compares against stored progress. The menu operation only loads "level0" and leaves progress
 * alone.
 */
#include "flow/progress.hpp"

#include "host/core/registry.hpp"
#include "host/platform/store.hpp"

namespace dread::game {

namespace progress {

namespace {
// The chapters' keys interned once, so that a write never hashes the name again.
template <class F>
void withKey(std::string_view key, F&& f) {
  // Built on the first call and kept for later ones; a chapter key missing here still works
  // through the fallback below.
  static const PrefKey keys[] = {PrefKey(kLevel), PrefKey(kLevelNew), PrefKey(kLevelNew2)};
  for (const PrefKey& k : keys)
    if (k.name() == key) return f(k);
  // An unlisted key is passed on as plain text, so the callable must accept both a PrefKey and a
  // string_view; hence the generic lambdas in load and unlock.
  f(key);
}
}  // namespace

void load(RunStatic<int32_t>& counter, std::string_view key) {
  withKey(key, [&](const auto& k) {
    if (Prefs::HasKey(k)) counter = Prefs::GetInt(k, counter);
  });
}

void unlock(RunStatic<int32_t>& counter, std::string_view key, int32_t releasedLevel) {
  // With the counter at 3, level 2 stops here, while 3 and 5 go on to be written.
  if (releasedLevel < counter) return;
  counter = releasedLevel;
  withKey(key, [&](const auto& k) { Prefs::SetInt(k, releasedLevel); });
}

void nextLevel(RunStatic<int32_t>& counter, std::string_view key, int32_t releasedLevel, const std::string& scene) {
  SceneManager::LoadScene(scene);
  // A replayed lower level ends in unlock's early return, but its scene has already been
  // requested.
  unlock(counter, key, releasedLevel);
}

}  // namespace progress

// The next-level buttons as a table: a row per chapter twin.
namespace {
// The macro below finds this row by pasting "k" before the class name, so the two names must
// match.
constexpr progress::ChapterRow<ButtonSettings> kButtonSettings{
    progress::kChapter1, DREAD_NAMED(ButtonSettings, releasedLevel).help("the chapter-1 progress stored when pressed"),
                         DREAD_NAMED(ButtonSettings, nextLevel).help("the scene loaded when pressed")};
constexpr progress::ChapterRow<ButtonSettings1> kButtonSettings1{
    progress::kChapter2, DREAD_NAMED(ButtonSettings1, releasedLevel1).help("the chapter-2 progress stored when pressed"),
                         DREAD_NAMED(ButtonSettings1, nextLevel1).help("the scene loaded when pressed")};
constexpr progress::ChapterRow<ButtonSettings2> kButtonSettings2{
    progress::kChapter3, DREAD_NAMED(ButtonSettings2, releasedLevel2).help("the chapter-3 progress stored when pressed"),
                         DREAD_NAMED(ButtonSettings2, nextLevel2).help("the scene loaded when pressed")};
}  // namespace

// Each twin: its class-wide counter, its load, its two buttons, its registration.
#define NEXT_LEVEL_BUTTONS(Class, counter, Next, Menu)                                                 \
  RunStatic<int32_t> Class::counter{k##Class.chapter.first};                                         \
  void Class::awake() { progress::load(counter, k##Class.chapter.key); }                              \
  void Class::Next() {                                                                                \
    progress::nextLevel(counter, k##Class.chapter.key, this->*k##Class.releasedLevel.ptr,             \
                        this->*k##Class.nextLevel.ptr);                                               \
  }                                                                                                   \
  void Class::Menu() { SceneManager::LoadScene("level0"); }                                           \
  DREAD_REGISTER(Class) {                                                                             \
    r.field(k##Class.releasedLevel).sceneName(k##Class.nextLevel).ops(DREAD_NAMED(Self, Next), DREAD_NAMED(Self, Menu)); \
  }

// The counter starts at the chapter's first level, here 1.
NEXT_LEVEL_BUTTONS(ButtonSettings, releasedLevelStatic, ButtonNextLevel, ButtonMenu)
DREAD_DESCRIBE(ButtonSettings, "Chapter-1 next-level button: raises the stored progress to releasedLevel and loads nextLevel.")
NEXT_LEVEL_BUTTONS(ButtonSettings1, releasedLevelStatic1, ButtonNextLevel1, ButtonMenu1)
DREAD_DESCRIBE(ButtonSettings1, "Chapter-2 next-level button: raises the stored progress to releasedLevel1 and loads nextLevel1.")
NEXT_LEVEL_BUTTONS(ButtonSettings2, releasedLevelStatic2, ButtonNextLevel2, ButtonMenu2)
DREAD_DESCRIBE(ButtonSettings2, "Chapter-3 next-level button: raises the stored progress to releasedLevel2 and loads nextLevel2.")

}  // namespace dread::game
