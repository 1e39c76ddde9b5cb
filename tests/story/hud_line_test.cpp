// A HUD line: what it replaces goes when it shows, it goes itself after
// showFor seconds, and Show brings it back with the wait started over.
#include <gtest/gtest.h>

#include "host/core/gameobject.hpp"
#include "story/hud_line.hpp"
#include "tests/support/world.hpp"

using namespace dread;
using namespace dread::game;

namespace {

constexpr const char* kHud = R"(
objects:
  - name: Counter
  - name: Goal
  - name: Done
    active: false
    components:
      - HudLine: {replaces: [Counter, Goal]}
  - name: Story
    components:
      - HudLine: {showFor: 2}
)";

}  // namespace

TEST(HudLine, ShowingSwitchesOffWhatItReplaces) {
  test::World w;
  w.load(kHud);
  w.frames(2);
  EXPECT_TRUE(w.at("Counter").activeSelf());
  w.at("Done").SetActive(true);
  EXPECT_FALSE(w.at("Counter").activeSelf());
  EXPECT_FALSE(w.at("Goal").activeSelf());
  w.until(5.0);
  EXPECT_TRUE(w.at("Done").activeSelf()) << "without showFor the line stays";
}

TEST(HudLine, GoesAfterShowForAndShowStartsTheWaitOver) {
  test::World w;
  w.load(kHud);
  w.until(1.5);
  EXPECT_TRUE(w.at("Story").activeSelf());
  w.until(2.2);
  EXPECT_FALSE(w.at("Story").activeSelf());
  w.get<HudLine>("Story").Show();
  EXPECT_TRUE(w.at("Story").activeSelf());
  w.until(3.5);
  EXPECT_TRUE(w.at("Story").activeSelf()) << "two seconds from the Show, not from the start";
  w.until(4.4);
  EXPECT_FALSE(w.at("Story").activeSelf());
}
