/*
 * Runs the screens shown when a level ends, one level-complete class per chapter and a
 * mission-failed screen. A complete screen loads its chapter's counter in awake, then on every
 * update stops time, switches the level's sound off and records the released level, until one of
 * its buttons loads a scene. A macro builds these classes from constant rows that hold the
 * chapter, the members to read and two flags for the points where chapters differ. Time scale and
 * listener volume are global, so whatever a button does not restore carries over into the next
 * scene.
 */
#include "flow/outcome.hpp"

#include <concepts>

#include "flow/progress.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

namespace {

// The frame step of every level-complete screen, before its record operation.
void pause(dread::Ref<dread::GameObject>& levelSound) {
  // Repeated every frame, so if other code restarts time or switches the sound back on while the
  // screen is up, the next update stops it again.
  Time::setTimeScale(0.0f);
  levelSound->SetActive(false);
}

// Leaving a level-complete screen: time and the level's sound back, then the
// load (by name, or by build index to replay).
template <class SceneId>
void leave(dread::Ref<dread::GameObject>& levelSound, const SceneId& scene) {
  // Restored before the load because loading a scene does not reset the time scale; without this
  // the next scene would begin with time at 0.
  Time::setTimeScale(1.0f);
  levelSound->SetActive(true);
  SceneManager::LoadScene(scene);
}

// Used by the menu buttons of the level-complete screens, which all pass it to leave;
// MissionFailedNew names the same scene itself.
const std::string kMainMenu = "level0";

// The level-complete screens as a table: a row per chapter twin.
template <class C>
struct ScreenRow {
  // Holds the chapter's key and first counter value, plus pointers to the released-level and
  // next-scene members, whose names differ from class to class.
  progress::ChapterRow<C> chapter;
  bool restoresVolume;    // the record step also puts the listener volume back to 1
  bool startKeepsPaused;  // the start button loads the next level with time and sound as they are
};

// What every level-complete screen declares for the helpers.
template <class C>
concept CompleteScreen = std::derived_from<C, Behaviour> && requires(C& c) {
  { c.LevelSound } -> std::same_as<Ref<GameObject>&>;
};

// Reached from update, so it runs once per frame for as long as the screen shows, and also as a
// registered operation. The released level is read from the instance on each call, so a changed
// value is used from the next frame.
template <CompleteScreen C>
void record(C& self, const ScreenRow<C>& row, RunStatic<int32_t>& counter) {
  // Where the flag is set this also repeats every frame, so a volume set by other code during the
  // screen goes back to 1.
  if (row.restoresVolume) AudioListener::setVolume(1.0f);
  progress::unlock(counter, row.chapter.chapter.key, self.*row.chapter.releasedLevel.ptr);
}

template <CompleteScreen C>
void startNext(C& self, const ScreenRow<C>& row) {
  // The two paths differ in what the next scene inherits. With startKeepsPaused the load happens
  // while the time scale is still 0 and the sound object is off, so something in the next scene
  // has to restart time, as PlayAnim does in its start. Otherwise leave restores both first.
  const std::string& next = self.*row.chapter.nextLevel.ptr;
  if (row.startKeepsPaused) SceneManager::LoadScene(next);
  else leave(self.LevelSound, next);
}

template <CompleteScreen C>
void describeScreen(Reflect<C>& r, const ScreenRow<C>& row) {
  // LevelSound has the same name in every screen class and is described here; the other two
  // members bring their own names and help texts from the row.
  r.fields(DREAD_NAMED(C, LevelSound).help("the object that plays the level's sound: switched off while the screen shows, on when the player goes on"), row.chapter.releasedLevel).sceneName(row.chapter.nextLevel);
}

// The rows are constexpr, so they are ready before the static counters, which the macro
// initialises from chapter.first. The macro looks a row up as k followed by the class name.
constexpr ScreenRow<LevelEndNextMM> kLevelEndNextMM{
    .chapter = {progress::kChapter1, DREAD_NAMED(LevelEndNextMM, releasedLevel).help("the chapter-1 progress stored when the level ends (the highest level open in level select)"),
                                     DREAD_NAMED(LevelEndNextMM, nextLevel).help("the scene the player goes on to")},
    .restoresVolume = true, .startKeepsPaused = true};
// With both flags false, the start button goes through leave, and the record step does not touch
// the listener volume.
constexpr ScreenRow<LevelEndNextMM1> kLevelEndNextMM1{
    .chapter = {progress::kChapter2, DREAD_NAMED(LevelEndNextMM1, releasedLevel1).help("the chapter-2 progress stored (the highest level open in level select)"),
                                     DREAD_NAMED(LevelEndNextMM1, nextLevel1).help("the scene the player goes on to")},
    .restoresVolume = false, .startKeepsPaused = false};
constexpr ScreenRow<LevelEndNextMM2> kLevelEndNextMM2{
    .chapter = {progress::kChapter3, DREAD_NAMED(LevelEndNextMM2, releasedLevel2).help("the chapter-3 progress stored (the highest level open in level select)"),
                                     DREAD_NAMED(LevelEndNextMM2, nextLevel2).help("the scene the player goes on to")},
    .restoresVolume = false, .startKeepsPaused = false};

}  // namespace

// Each twin: its counter, its load, the pause and record of every frame, the
// start and main-menu buttons; `...` are its further buttons, defined below.
#define LEVEL_COMPLETE(Class, counter, Record, Start, ...)                                   \
  RunStatic<int32_t> Class::counter{k##Class.chapter.chapter.first};                        \
  void Class::awake() { progress::load(counter, k##Class.chapter.chapter.key); }             \
  void Class::update() {                                                                     \
    pause(LevelSound);                                                                       \
    Record();                                                                                \
  }                                                                                          \
  void Class::Record() { record(*this, k##Class, counter); }                                 \
  void Class::Start() { startNext(*this, k##Class); }                                        \
  void Class::mainMenu() { leave(LevelSound, kMainMenu); }                                   \
  DREAD_REGISTER(Class) {                                                                    \
    describeScreen(r, k##Class);                                                             \
    r.ops(DREAD_NAMED(Self, Record), DREAD_NAMED(Self, Start), __VA_ARGS__);                  \
  }

// With releasedLevel set to 4, each update pauses and then calls NextMission, which hands unlock
// the chapter's counter, its key and 4. The macro itself registers only the record and start
// operations, so every other button, including the mainMenu it defines, must be listed in the last
// arguments to be registered.
LEVEL_COMPLETE(LevelEndNextMM, releasedLevelStatic, NextMission, StartNewLevel, DREAD_NAMED(Self, RestartLevel),
               DREAD_NAMED(Self, mainMenu))
DREAD_DESCRIBE(LevelEndNextMM, "Chapter-1 level-complete screen: pauses the game, records the released level, then goes on, replays or returns to the menu.")
LEVEL_COMPLETE(LevelEndNextMM1, releasedLevelStatic1, NextMission1, StartNewLevel1, DREAD_NAMED(Self, mainMenu),
               DREAD_NAMED(Self, ButtonMenu1))
DREAD_DESCRIBE(LevelEndNextMM1, "Chapter-2 level-complete screen: pauses the game, records the released level, then goes on, replays or returns to the menu.")
LEVEL_COMPLETE(LevelEndNextMM2, releasedLevelStatic2, NextMission2, StartNewLevel2, DREAD_NAMED(Self, mainMenu),
               DREAD_NAMED(Self, ButtonMenu2))
DREAD_DESCRIBE(LevelEndNextMM2, "Chapter-3 level-complete screen: pauses the game, records the released level, then goes on, replays or returns to the menu.")

void LevelEndNextMM::RestartLevel() { leave(LevelSound, SceneManager::activeBuildIndex()); }
// Does the same as mainMenu under a second name; both are registered, so a scene's button may use
// either.
void LevelEndNextMM1::ButtonMenu1() { leave(LevelSound, kMainMenu); }
void LevelEndNextMM2::ButtonMenu2() { leave(LevelSound, kMainMenu); }

void MissionFailedNew::update() {
  // Time and volume are forced to 0 on every frame, so a value restored elsewhere lasts only until
  // the next update. Unlike the level-complete screens, this one loads and records no progress and
  // leaves the level's sound object alone.
  Time::setTimeScale(0.0f);
  AudioListener::setVolume(0.0f);
  Debug::Log("ShowAds");
}
// Neither button restores time or volume: the next scene's menus do.
void MissionFailedNew::replayLevel() { SceneManager::LoadScene(SceneManager::activeBuildIndex()); }
void MissionFailedNew::mainMenu() { SceneManager::LoadScene("level0"); }

DREAD_REGISTER(MissionFailedNew) {
  r.op(DREAD_NAMED(MissionFailedNew, replayLevel)).op(DREAD_NAMED(MissionFailedNew, mainMenu));
}
DREAD_DESCRIBE(MissionFailedNew, "The mission-failed screen: pauses and silences the game, asks for an ad, and offers replay or the main menu.")

}  // namespace dread::game
