#pragma once
// Chapter progress. The store keeps one level number per chapter: the highest
// level released so far. Every class that writes one keeps its own class-wide
// counter of it, loaded when one of its behaviours is created and raised by the
// unlock rule; the next-level buttons below are the plainest users.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/behaviour.hpp"
#include "host/core/family.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace progress {

// The three chapters' keys and the level numbers that count as released
// before anything was stored.
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kLevelNew = "LevelNew";
inline constexpr std::string_view kLevelNew2 = "LevelNew2";
inline constexpr int32_t kFirstLevel = 1;
inline constexpr int32_t kFirstLevelNew = 11;
inline constexpr int32_t kFirstLevelNew2 = 21;

// When a behaviour of a counting class is created: a stored value replaces the
// counter, lower or not; without one the counter keeps what it had.
void load(dread::RunStatic<int32_t>& counter, std::string_view key);

// The unlock rule. A level at or above the counter raises it and is written
// (an equal one is written again); a lower one changes nothing. The comparison
// is with this class's counter, never with the store.
void unlock(dread::RunStatic<int32_t>& counter, std::string_view key, int32_t releasedLevel);

// A next-level button: the next scene is requested first, the unlock runs
// after it in the same call.
void nextLevel(dread::RunStatic<int32_t>& counter, std::string_view key, int32_t releasedLevel,
               const std::string& scene);

// A chapter: its stored key and the level released before anything was stored.
struct Chapter {
  std::string_view key;
  int32_t first;
};
inline constexpr Chapter kChapter1{kLevel, kFirstLevel};
inline constexpr Chapter kChapter2{kLevelNew, kFirstLevelNew};
inline constexpr Chapter kChapter3{kLevelNew2, kFirstLevelNew2};

// A chapter twin's row: its chapter and the fields that carry the chapter's
// suffix in their names (releasedLevel1, nextLevel1).
template <class C>
struct ChapterRow {
  Chapter chapter;
  dread::Member<C, int32_t> releasedLevel;
  dread::Member<C, std::string> nextLevel;
};

}  // namespace progress

// Next-level buttons, one per chapter; their operations are bound to buttons.
class ButtonSettings : public dread::Behaviour {
 public:
  void awake() override;
  void ButtonNextLevel();
  void ButtonMenu();

  int32_t releasedLevel = 0;
  std::string nextLevel;
  static dread::RunStatic<int32_t> releasedLevelStatic;
};

class ButtonSettings1 : public dread::Behaviour {
 public:
  void awake() override;
  void ButtonNextLevel1();
  void ButtonMenu1();

  int32_t releasedLevel1 = 0;
  std::string nextLevel1;
  static dread::RunStatic<int32_t> releasedLevelStatic1;
};

class ButtonSettings2 : public dread::Behaviour {
 public:
  void awake() override;
  void ButtonNextLevel2();
  void ButtonMenu2();

  int32_t releasedLevel2 = 0;
  std::string nextLevel2;
  static dread::RunStatic<int32_t> releasedLevelStatic2;
};

}  // namespace dread::game
