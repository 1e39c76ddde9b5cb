// The shared test world: scenes from text, content folders written for a test,
// frames stepped to a time.
#include <gtest/gtest.h>

#include "host/platform/ui.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

TEST(TestWorld, SceneFromTextRunsAndReportsOnTheTimeline) {
  test::World w;
  w.load(R"(
objects:
  - name: HUD
    children:
      - name: Label
        components: [Text: {text: "3"}]
)");
  w.frames(2);
  EXPECT_EQ(w.get<Text>("HUD/Label").text(), "3");
  w.get<Text>("HUD/Label").setText("4");
  // Exactly one event is expected: the change to "4" is reported, while the text the scene loaded
  // with is not.
  EXPECT_EQ(w.details("text"), (std::vector<std::string>{"HUD/Label \"4\""}));
}

TEST(TestWorld, BadSceneTextNamesItsLineAndField) {
  test::World w;
  const auto errors = w.errorsOf("objects:\n  - name: A\n    components: [Text: {txt: hi}]\n");
  ASSERT_EQ(errors.size(), 1u);
  // The misspelt field sits on the third line of the string, hence the 3 after the file name.
  EXPECT_NE(errors[0].find("test.yaml:3:"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("no field 'txt'"), std::string::npos) << errors[0];
  EXPECT_EQ(w.rt.scene(), nullptr);  // nothing was started
}

TEST(TestWorld, ContentFolderOfItsOwnLoadsScenesByName) {
  test::World w(test::ContentFiles{.scenes = {{"menu", ""}, {"level1", "objects: [{name: Door}]\n"}}});
  ASSERT_EQ(w.content.scenes(), (std::vector<std::string>{"menu", "level1"}));
  // This starts the world's own pending scene "test", not "menu"; the listed scenes are reached by
  // name. The request is followed by one frame before the live scene is checked.
  w.start();
  w.rt.requestScene("level1");
  w.frame();
  EXPECT_EQ(w.live().name(), "level1");
  EXPECT_EQ(w.at("Door").name(), "Door");
}

TEST(TestWorld, UntilStepsToTheUnscaledTime) {
  test::World w(test::frameTime(0.1));
  w.start();
  w.until(1.0);
  EXPECT_NEAR(w.rt.time.unscaledTime, 1.0, 1e-9);
  // Frames count from 0, so the ten frames of 0.1 s that make up 1.0 s end on number 9.
  EXPECT_EQ(w.rt.time.frame, 9);  // frame 0 ran at 0.1 s
}

}  // namespace
