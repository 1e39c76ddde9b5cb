// The input layer as behaviours read it: held, down and up states over frames
// for buttons, keys and the pointer; axes, including the ones the keys drive;
// the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/platform/input.hpp"

using namespace dread;

namespace {

// One frame: what the driver does, then what is read, then the end of the frame.
struct Frame {
  // Null stands for a frame in which the driver does nothing, which shows what changes by itself.
  std::function<void(Input&)> drive;
  // The answers expected after drive has run and before the frame ends.
  bool held, down, up;
};

// Runs all frames on one Input, so what a frame leaves behind carries over to the next. The three
// queries are passed in as functions, which lets the same loop check buttons, keys and the
// pointer.
void play(const char* what, const std::vector<Frame>& frames, const std::function<bool(const Input&)>& held,
          const std::function<bool(const Input&)>& down, const std::function<bool(const Input&)>& up) {
  Input in;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].drive) frames[i].drive(in);
    EXPECT_EQ(held(in), frames[i].held) << what << ", frame " << i << ": held";
    EXPECT_EQ(down(in), frames[i].down) << what << ", frame " << i << ": down";
    EXPECT_EQ(up(in), frames[i].up) << what << ", frame " << i << ": up";
    // Ending the frame comes after the reads, because the down and up states last for one frame
    // and a press runs out here.
    in.endFrame();
  }
}

TEST(Input, ButtonsKeysAndPointerGoDownHeldAndUpFrameByFrame) {
  auto button = [](const char* what, std::vector<Frame> f) {
    play(what, f, [](const Input& i) { return i.getButton("Use"); }, [](const Input& i) { return i.getButtonDown("Use"); },
         [](const Input& i) { return i.getButtonUp("Use"); });
  };
  // Down is true only in the frame the hold begins and up only in the frame of the release, while
  // held spans the frames between.
  button("hold then release", {{[](Input& i) { i.hold("Use"); }, true, true, false},
                               {nullptr, true, false, false},
                               {[](Input& i) { i.release("Use"); }, false, false, true},
                               {nullptr, false, false, false}});
  // A press needs no release: the next frame reports it as up although nothing was driven.
  button("a press lasts one frame", {{[](Input& i) { i.press("Use"); }, true, true, false},
                                     {nullptr, false, false, true},
                                     {nullptr, false, false, false}});
  // Down and up are both true in the same frame while held is already false, and the following
  // frame must not report a second up.
  button("a press released in its own frame goes up once",
         {{[](Input& i) {
             i.press("Use");
             i.release("Use");
           },
           false, true, true},
          {nullptr, false, false, false}});
  // The hold takes over from the press, so the automatic release that would follow in the next
  // frame does not happen.
  button("a press turned into a hold stays held", {{[](Input& i) {
                                                      i.press("Use");
                                                      i.hold("Use");
                                                    },
                                                    true, true, false},
                                                   {nullptr, true, false, false}});
  // The press neither reports a second down nor ends the running hold when its frame is over.
  button("a press while held is no new down", {{[](Input& i) { i.hold("Use"); }, true, true, false},
                                               {[](Input& i) { i.press("Use"); }, true, false, false},
                                               {nullptr, true, false, false}});

  // Keys follow the same one-frame rule as buttons: down at once, up in the next frame.
  play("key press", {{[](Input& i) { i.pressKey(KeyCode::Escape); }, true, true, false}, {nullptr, false, false, true}},
       [](const Input& i) { return i.getKey(KeyCode::Escape); }, [](const Input& i) { return i.getKeyDown(KeyCode::Escape); },
       [](const Input& i) { return i.getKeyUp(KeyCode::Escape); });
  play("key hold", {{[](Input& i) { i.holdKey(KeyCode::M); }, true, true, false},
                    {nullptr, true, false, false},
                    {[](Input& i) { i.releaseKey(KeyCode::M); }, false, false, true}},
       [](const Input& i) { return i.getKey(KeyCode::M); }, [](const Input& i) { return i.getKeyDown(KeyCode::M); },
       [](const Input& i) { return i.getKeyUp(KeyCode::M); });
  // A click acts as a one-frame press of mouse button 0, with the position given along with it.
  play("click", {{[](Input& i) { i.click({10, 20}); }, true, true, false}, {nullptr, false, false, true}},
       [](const Input& i) { return i.getMouseButton(0); }, [](const Input& i) { return i.getMouseButtonDown(0); },
       [](const Input& i) { return i.getMouseButtonUp(0); });
  // A held pointer is read through the same mouse button 0 and stays down until it is released.
  play("pointer held", {{[](Input& i) { i.holdPointer(); }, true, true, false},
                        {nullptr, true, false, false},
                        {[](Input& i) { i.releasePointer(); }, false, false, true}},
       [](const Input& i) { return i.getMouseButton(0); }, [](const Input& i) { return i.getMouseButtonDown(0); },
       [](const Input& i) { return i.getMouseButtonUp(0); });
}

TEST(Input, AxesPointerAndCursor) {
  Input in;
  EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
  in.setAxis("Mouse X", 0.5f);
  // The frame ends between setting and reading, which shows that an axis, unlike a press, is not
  // reset there.
  in.endFrame();
  EXPECT_EQ(in.getAxis("Mouse X"), 0.5f) << "an axis keeps its value until set again";
  struct Case {
    std::vector<KeyCode> keys;
    float horizontal, vertical;
  };
  // Letters and arrows drive the same two axes, with right and up positive. Opposite keys cancel
  // out, so A with D gives 0, and W with the right arrow gives 1 on both axes.
  const Case cases[] = {{{}, 0, 0},
                        {{KeyCode::D}, 1, 0},
                        {{KeyCode::LeftArrow}, -1, 0},
                        {{KeyCode::A, KeyCode::D}, 0, 0},
                        {{KeyCode::W, KeyCode::RightArrow}, 1, 1},
                        {{KeyCode::DownArrow}, 0, -1}};
  for (const Case& c : cases) {
    // A new Input for each case keeps the keys held in one row from adding to the next.
    Input k;
    for (KeyCode key : c.keys) k.holdKey(key);
    EXPECT_EQ(k.getAxis("Horizontal"), c.horizontal) << c.keys.size() << " keys";
    EXPECT_EQ(k.getAxis("Vertical"), c.vertical) << c.keys.size() << " keys";
  }
  Input set;
  set.holdKey(KeyCode::D);
  // The key D alone would give 1, so reading -0.25 proves that the driven value is used and not
  // summed with the key's.
  set.setAxis("Horizontal", -0.25f);
  EXPECT_EQ(set.getAxis("Horizontal"), -0.25f) << "a driven axis wins over the keys";
  in.setPointer({300, 40});
  EXPECT_EQ(in.mousePosition(), glm::vec2(300, 40));
  EXPECT_FALSE(in.getMouseButton(7)) << "buttons out of range are never held";
  EXPECT_FALSE(in.cursorLocked());
  EXPECT_TRUE(in.cursorVisible());
  // The first argument locks the cursor and the second sets whether it is visible, the reverse of
  // the starting state checked above.
  in.setCursor(true, false);
  EXPECT_TRUE(in.cursorLocked());
  EXPECT_FALSE(in.cursorVisible());
  KeyCode k{};
  // The key comes back through the second argument, and the return value tells whether the name
  // was known.
  EXPECT_TRUE(parseKey("Tab", k));
  EXPECT_EQ(k, KeyCode::Tab);
  EXPECT_STREQ(keyName(KeyCode::L), "L");
  EXPECT_FALSE(parseKey("tab", k)) << "key names are exact";
}

}  // namespace
