// Touch in the input layer and through the UI: fingers with ids over frames,
// the pointer that follows the first finger, the axes that controls add, a
// finger that lifts off a button, two fingers on two controls, and canvases
// laid on another screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/platform/input.hpp"
#include "host/platform/touch.hpp"
#include "host/platform/ui.hpp"
#include "tests/support/world.hpp"

namespace dread {
namespace {

// Two lookups are at work: getTouch goes by position in the list, findTouch by the finger's id.
// endFrame is the step that drops lifted fingers, clears the deltas and settles a finger that
// stayed down to Stationary, so the checks on either side of it see different states of the same
// touches.
TEST(Touch, FingersGoDownMoveAndLiftFrameByFrameAndThePointerFollowsTheFirst) {
  Input in;
  in.touchDown(7, {100, 100});
  in.touchDown(3, {500, 500});
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.getTouch(0).fingerId, 7);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.mousePosition(), glm::vec2(100, 100)) << "the first finger leads the pointer";
  in.endFrame();
  EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Stationary);
  EXPECT_TRUE(in.touchMove(3, {520, 510}));
  EXPECT_EQ(in.mousePosition(), glm::vec2(100, 100)) << "the second finger does not move the pointer";
  // The delta is the way since the last position: 520 - 500 and 510 - 500.
  EXPECT_EQ(in.findTouch(3)->deltaPosition, glm::vec2(20, 10));
  EXPECT_EQ(in.findTouch(3)->phase, TouchPhase::Moved);
  EXPECT_TRUE(in.touchUp(7, {110, 100}));
  EXPECT_EQ(in.touchCount(), 2) << "a lifted finger is listed until the end of its frame";
  // In the frame of its lift a finger still counts in touchCount but is no longer found by id, so
  // the two disagree until endFrame.
  EXPECT_EQ(in.findTouch(7), nullptr);
  in.endFrame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).deltaPosition, glm::vec2(0.0f));
  EXPECT_TRUE(in.touchMove(3, {600, 600}));
  EXPECT_EQ(in.mousePosition(), glm::vec2(600, 600)) << "once the first has gone, the next leads";
  EXPECT_FALSE(in.touchMove(9, {1, 1})) << "a finger that is not down moves nothing";
  EXPECT_FALSE(in.touchUp(9, {1, 1}));
}

// setControlAxis replaces the control's share of an axis, while addAxisDelta piles up until
// endFrame clears it. The held W key gives 1.0, so a share of 0.5 makes 1.5 and a share of 0
// leaves 1.0.
TEST(Touch, ControlsAddToTheDriversAxesAndALookDeltaLastsOneFrame) {
  Input in;
  in.holdKey(KeyCode::W);
  in.setControlAxis("Vertical", 0.5f);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1.5f) << "a stick adds to the keys";
  in.setControlAxis("Vertical", 0.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1.0f) << "a released stick gives the keys back";
  in.addAxisDelta("Mouse X", 0.25f);
  in.addAxisDelta("Mouse X", 0.5f);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.75f) << "moves within a frame add up";
  in.endFrame();
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.0f);
}

// On the 1920 x 1080 canvas Use is centred at (1820, 100) and Menu at (1820, 980), each 100 wide
// and high. Stick takes the left half and Look the right. Later siblings lie on top, so Use and
// Menu win over Look, and Message covers them all.
constexpr const char* kControls = R"(
objects:
  - name: HUD
    components: [Canvas]
    children:
      - name: Look
        components:
          - RectTransform: {anchorMin: [0.5, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - Image
          - TouchLookArea: {sensitivity: 0.1}
      - name: Stick
        components:
          - RectTransform: {anchorMin: [0, 0], anchorMax: [0.5, 1], sizeDelta: [0, 0]}
          - Image
          - TouchStick: {radius: 100, deadZone: 0.2}
      - name: Use
        components:
          - RectTransform: {anchorMin: [1, 0], anchorMax: [1, 0], anchoredPosition: [-100, 100], sizeDelta: [100, 100]}
          - Image
          - TouchButton: {button: Use}
      - name: Menu
        components:
          - RectTransform: {anchorMin: [1, 1], anchorMax: [1, 1], anchoredPosition: [-100, -100], sizeDelta: [100, 100]}
          - Image
          - Button
      - name: Message
        components:
          - RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - Text: {text: "A message over everything"}
)";

// The stick measures from where the finger came down, not from its own centre: 100 pixels up is
// the full radius and gives 1. At (410, 410) the push is about 0.14, under the dead zone of 0.2.
// At 60 pixels it is (0.6 - 0.2) / (1 - 0.2) = 0.5.
TEST(Touch, TwoFingersHoldTwoControlsAndAMessageLetsThemThrough) {
  test::World w;
  w.load(kControls);
  Input& in = w.rt.input();
  EXPECT_EQ(TouchDown(0, {400, 400})->name(), "Stick") << "the message is a label: the finger goes through it";
  TouchMove(0, {400, 500});
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1.0f);
  TouchMove(0, {410, 410});
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.0f) << "inside the dead zone";
  TouchMove(0, {400, 460});
  EXPECT_NEAR(in.getAxis("Vertical"), 0.5f, 1e-5) << "from 0 at the dead zone's edge";
  TouchDown(1, {1400, 600});
  TouchMove(1, {1450, 600});
  // 50 pixels at a sensitivity of 0.1.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 5.0f);
  TouchMove(1, {300, 600});  // the look finger crosses into the stick's half: it keeps the look area
  // No endFrame has run, so the way back of 1150 pixels, -115, adds to the 5 from before.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 5.0f - 115.0f);
  EXPECT_NEAR(in.getAxis("Vertical"), 0.5f, 1e-5) << "the stick's thumb is not disturbed";
  // The stick's axis falls to 0 at the lift itself, whereas the look delta below needs endFrame to
  // go.
  TouchUp(0, {400, 460});
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.0f);
  TouchUp(1, {300, 600});
  in.endFrame();
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.0f);
}

// The two kinds of button differ: a TouchButton is held from touch to lift wherever the finger
// wanders, while a Button clicks only if the finger lifts over it.
TEST(Touch, AButtonAnswersAFingerThatLiftsOverItOnly) {
  test::World w;
  w.load(kControls);
  Input& in = w.rt.input();
  TouchDown(0, {1820, 100});
  EXPECT_TRUE(in.getButtonDown("Use"));
  EXPECT_TRUE(w.get<TouchButton>("HUD/Use").pressed);
  // Use belongs to finger 0, so the lift of finger 4 must not release it.
  TouchDown(4, {1820, 100});  // a second finger on a held button takes nothing
  TouchUp(4, {1820, 100});
  EXPECT_TRUE(in.getButton("Use"));
  TouchMove(0, {900, 500});
  EXPECT_TRUE(in.getButton("Use")) << "held wherever the finger goes";
  TouchUp(0, {900, 500});
  EXPECT_FALSE(in.getButton("Use"));
  // Drops what was recorded so far, so that the exact list below holds the Menu button's events
  // alone.
  w.clearEvents();
  TouchDown(1, {1820, 980});
  TouchMove(1, {900, 980});
  TouchUp(1, {900, 980});
  EXPECT_EQ(w.details("button"), (std::vector<std::string>{"HUD/Menu finger lifted outside"}));
  TouchDown(2, {1820, 980});
  // Ten pixels of drift stay inside Menu's 1770 to 1870 by 930 to 1030, so this is still a click.
  TouchUp(2, {1830, 990});
  EXPECT_EQ(w.details("button").back(), "HUD/Menu clicked");
}

// No frame runs between switching off and the checks: the controls must give up the axis and the
// button inside SetActive, or the player would go on walking with no stick to stop it.
TEST(Touch, AControlSwitchedOffLetsGoOfWhatItHeld) {
  test::World w;
  w.load(kControls);
  Input& in = w.rt.input();
  TouchDown(0, {400, 400});
  TouchMove(0, {400, 500});
  TouchDown(1, {1820, 100});
  w.at("HUD/Stick").SetActive(false);
  w.at("HUD/Use").SetActive(false);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.0f);
  EXPECT_FALSE(in.getButton("Use"));
  TouchUp(0, {400, 500});  // lifts with nothing to tell
  TouchUp(1, {1820, 100});
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.0f);
}

TEST(Touch, ACanvasLaidOutForOneScreenScalesToAnother) {
  struct Case {
    const char* mode;
    float match;
    glm::vec2 screen;
    // Screen pixels for one canvas unit, against a layout made for 1920 x 1080.
    float scale;
  };
  // Expand takes the smaller of the width and height ratios and Shrink the larger: 1440 x 1080
  // gives 0.75 and 1, so Expand picks 0.75. With match, 0 follows the width and 1 the height. The
  // halfway case is the square root of 2 x 0.5, which is 1, where a plain average would give 1.25.
  const Case cases[] = {
      {"Expand", 0, {2340, 1080}, 1.0f},
      {"Expand", 0, {1440, 1080}, 0.75f},
      {"Shrink", 0, {2340, 1080}, 2340.0f / 1920.0f},
      {"MatchWidthOrHeight", 1, {2340, 1080}, 1.0f},
      {"MatchWidthOrHeight", 0, {960, 1080}, 0.5f},
      {"MatchWidthOrHeight", 0.5f, {3840, 540}, 1.0f},  // 2 and 0.5, halfway in logs
      {"ConstantPixelSize", 0, {960, 540}, 1.0f},
  };
  for (const Case& c : cases) {
    RunSettings rs;
    rs.screen = c.screen;
    test::World w(rs);
    w.load(std::string("objects: [{name: C, components: [{Canvas: {screenMatchMode: ") + c.mode +
           ", matchWidthOrHeight: " + std::to_string(c.match) + "}}]}]");
    const Canvas& canvas = w.get<Canvas>("C");
    EXPECT_NEAR(canvas.scale(), c.scale, 1e-5) << c.mode << " " << c.match;
    EXPECT_EQ(canvas.pixelSize(), c.screen);
    // In canvas units the width is pixels over scale: 1440 / 0.75 = 1920.
    EXPECT_NEAR(canvas.rect().width, c.screen.x / c.scale, 1e-2);
  }
}

// The insets go left, bottom, right, top. The canvas scale is 1 on this screen, so the expected
// rectangle is in plain pixels: 2400 - 100 - 60 wide and 1080 - 20 - 0 high, starting at (100,
// 20).
TEST(Touch, ASafeAreaKeepsClearOfTheInsets) {
  RunSettings rs;
  rs.screen = {2400, 1080};
  rs.safeInsets = {100, 20, 60, 0};
  test::World w(rs);
  w.load(R"(
objects:
  - name: C
    components: [Canvas]
    children:
      - name: Safe
        components: [RectTransform, SafeArea]
)");
  Rect r;
  ASSERT_TRUE(w.get<RectTransform>("C/Safe").canvasRect(r));
  EXPECT_NEAR(r.x, 100, 1e-3);
  EXPECT_NEAR(r.y, 20, 1e-3);
  EXPECT_NEAR(r.width, 2400 - 160, 1e-3);
  EXPECT_NEAR(r.height, 1060, 1e-3);
}

}  // namespace
}  // namespace dread
