// Animator state machines: triggers and booleans start their clips, clip events
// call operations on the animator's object, a finished clip holds its last frame
// or hands over to the next, a paused game freezes clips, and switching the
// animator off and on starts it afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/platform/animation.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

// Stands on the animator's own object and notes what the clip events call. The looping clip's
// calls go to a plain number, so they don't mix with the ordered list.
class AnimReceiver : public Behaviour {
 public:
  // The time is part of the text, so a test compares only the part up to the @ sign.
  void OnFadeComplete() { calls.push_back("OnFadeComplete@" + std::to_string(Time::time())); }
  void Tick() { ++ticks; }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void Level(float v) { calls.push_back("Level " + std::to_string(v)); }
  // Starts the clip anew from inside one of its own events, so the animator is re-entered while it
  // is still working through that clip.
  void Restart() {
    if (Animator* a = gameObject().get<Animator>()) a->Play("Blink");
  }
  std::vector<std::string> calls;
  int ticks = 0;
};

}  // namespace

// Clip events name their operation by text, and this table is what the text is matched against. An
// operation left out can't be reached by a clip, which is how the event called Nobody gets its
// warning.
DREAD_REGISTER_AS(AnimReceiver, "AnimTestReceiver") {
  r.op(DREAD_NAMED(AnimReceiver, OnFadeComplete))
      .op(DREAD_NAMED(AnimReceiver, Tick))
      .op(DREAD_NAMED(AnimReceiver, Say))
      .op(DREAD_NAMED(AnimReceiver, Level))
      .op(DREAD_NAMED(AnimReceiver, Restart));
}

namespace {

// Ten frames a second keeps the arithmetic plain.
struct Harness : test::World {
  GameObject* screen = nullptr;
  Animator* anim = nullptr;
  AnimReceiver* recv = nullptr;
  std::vector<std::string> warnings;
  std::vector<std::string> plays;

  // The clips, triggers and entry name are filled in before the start at the end, because the
  // animator enters its entry clip when the scene starts.
  Harness() : test::World(test::frameTime(0.1)) {
    Scene* s = &newScene("anim");
    screen = &s->createObject("Screen");
    anim = &screen->add<Animator>();
    recv = &screen->add<AnimReceiver>();
    anim->clips.push_back({"Idle", 0.5f, true, {{0.25f, "Tick", ""}}});
    // The events are listed out of time order on purpose of the check: the one at 0 still fires
    // before the one at 1.0. The last text of an event is its argument, here passed to Say.
    anim->clips.push_back({"FadeOut", 1.0f, false, {{1.0f, "OnFadeComplete", ""}, {0.0f, "Say", "dark"}}});
    // The name after the events is the clip that follows when this one ends. The argument is text
    // and is turned into a number for the float operation.
    anim->clips.push_back({"Open", 0.5f, false, {{0.3f, "Level", "0.75"}}, "Opened"});
    anim->clips.push_back({"Opened", 1.0f, true, {}});
    anim->clips.push_back({"Close", 0.5f, false, {}});
    // Restart at 0.1 comes before Tick at 0.2, so the clip never gets as far as its second event.
    anim->clips.push_back({"Blink", 0.4f, false, {{0.1f, "Restart", ""}, {0.2f, "Tick", ""}}});
    anim->clips.push_back({"Mute", 0.2f, false, {{0.1f, "Nobody", ""}}});
    anim->triggers.push_back({"FadeOut", "FadeOut"});
    anim->triggers.push_back({"Blink", "Blink"});
    anim->triggers.push_back({"Mute", "Mute"});
    // The boolean's name, then the clip for a change to true, then the clip for a change to false.
    anim->bools.push_back({"isOpen", "Open", "Close"});
    anim->entry = "Idle";
    // The sink is in place before the start, so warnings given while the scene starts are kept
    // too.
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "warning") warnings.push_back(e.detail);
      if (e.kind == "anim") plays.push_back(e.detail);
    });
    start();
  }
};

TEST(Animator, StartsInItsEntryClipAndLoopsItsEvents) {
  Harness h;
  EXPECT_EQ(h.anim->state, "Idle");
  h.frames(20);  // two seconds of a half-second loop
  // Twenty frames of 0.1 s make 2 s, which is four passes of 0.5 s with one event each.
  EXPECT_EQ(h.recv->ticks, 4) << "an event fires once per pass of a looping clip";
  EXPECT_GE(h.anim->stateTime, 0.0f);
  // Both ends are allowed, as summed float steps may land on the clip's border.
  EXPECT_LE(h.anim->stateTime, 0.5f);
}

TEST(Animator, TriggerPlaysItsClipWhoseEventsCallTheObjectsOperationsThenHolds) {
  Harness h;
  h.frames(1);
  h.anim->SetTrigger("FadeOut");
  EXPECT_EQ(h.anim->state, "FadeOut");
  h.frames(1);
  ASSERT_EQ(h.recv->calls, (std::vector<std::string>{"Say dark"})) << "an event at 0 fires in the clip's first frame";
  // With the frame before, this makes ten frames or 1.0 s, just enough to reach the event at the
  // clip's end.
  h.frames(9);
  ASSERT_EQ(h.recv->calls.size(), 2u);
  EXPECT_EQ(h.recv->calls[1].rfind("OnFadeComplete@", 0), 0u) << "the event at the clip's end";
  // The state is already FadeOut, so this call has no effect. If it restarted the clip, the 20
  // frames below would fire both events again.
  h.anim->SetTrigger("FadeOut");  // as a level-end trigger does every frame
  h.frames(20);
  EXPECT_EQ(h.recv->calls.size(), 2u) << "a held clip fires nothing more and its own trigger does not restart it";
  EXPECT_FLOAT_EQ(h.anim->stateTime, 1.0f) << "holds its last frame";
  EXPECT_FLOAT_EQ(h.anim->normalizedTime(), 1.0f);
  EXPECT_EQ(h.anim->state, "FadeOut");
}

TEST(Animator, BooleansStartTheirClipsOnChangeOnlyAndClipsHandOver) {
  Harness h;
  h.anim->SetBool("isOpen", false);  // as a drawer does every frame while closed
  EXPECT_EQ(h.anim->state, "Idle") << "false is where a boolean starts: no change, no clip";
  EXPECT_FALSE(h.anim->GetBool("isOpen"));
  h.anim->SetBool("isOpen", true);
  EXPECT_TRUE(h.anim->GetBool("isOpen"));
  EXPECT_EQ(h.anim->state, "Open");
  h.anim->SetBool("isOpen", true);
  // Six frames are 0.6 s: past the event at 0.3 and the end at 0.5, so the next clip has already
  // begun.
  h.frames(6);
  EXPECT_EQ(h.recv->calls, (std::vector<std::string>{"Level 0.750000"})) << "a numeric argument reaches a float operation";
  EXPECT_EQ(h.anim->state, "Opened") << "the clip's end hands over to its next clip";
  h.anim->SetBool("isOpen", false);
  EXPECT_EQ(h.anim->state, "Close");
  // An unknown name reads as false and doesn't throw.
  EXPECT_FALSE(h.anim->GetBool("missing"));
}

TEST(Animator, TimeScaleZeroFreezesClipsUnlessTheyRunOnUnscaledTime) {
  Harness h;
  h.anim->SetTrigger("FadeOut");
  h.frames(3);
  const float at = h.anim->stateTime;
  Time::setTimeScale(0.0f);
  h.frames(30);
  EXPECT_FLOAT_EQ(h.anim->stateTime, at);
  // The single call is the event at 0, fired before the pause. The clip stands at about 0.3 s.
  EXPECT_EQ(h.recv->calls.size(), 1u) << "the end event waits while the game is paused";
  h.anim->unscaledTime = true;
  // One more second from 0.3 s passes the clip's end at 1.0 s, though the time scale is still 0.
  h.frames(10);
  EXPECT_EQ(h.recv->calls.size(), 2u) << "an animator on unscaled time runs on";
}

TEST(Animator, SwitchingOffAndOnStartsAfreshAndTriggersWhileOffAreIgnored) {
  Harness h;
  h.anim->SetBool("isOpen", true);
  h.frames(2);
  h.screen->SetActive(false);
  // Asked twice while the object is off, to show that the request is neither kept for later nor
  // warned about again.
  h.anim->SetTrigger("FadeOut");
  h.anim->SetTrigger("FadeOut");
  EXPECT_EQ(std::count_if(h.warnings.begin(), h.warnings.end(),
                          [](const std::string& w) { return w.find("trigger 'FadeOut' ignored") != std::string::npos; }),
            1)
      << "warned once";
  h.screen->SetActive(true);
  EXPECT_EQ(h.anim->state, "Idle");
  // The boolean was true before the switch. It goes back to false with the machine, so setting it
  // to true again would count as a change.
  EXPECT_FALSE(h.anim->GetBool("isOpen"));
  h.anim->setEnabled(false);
  h.frames(5);
  EXPECT_TRUE(h.anim->state.empty());
  // The idle clip was entered twice but no frame ever advanced it: the first time the boolean
  // replaced it, the second time the animator was disabled.
  EXPECT_EQ(h.recv->ticks, 0);
}

TEST(Animator, AnEventThatRestartsItsClipEndsTheFramesWorkAndMissingNamesWarnOnce) {
  Harness h;
  h.anim->SetTrigger("Blink");
  h.frames(8);
  EXPECT_EQ(h.recv->ticks, 0) << "each pass restarts the clip before its later event";
  EXPECT_EQ(h.anim->state, "Blink");
  h.anim->SetTrigger("Nope");
  h.anim->SetTrigger("Nope");
  h.anim->Play("Nothing");
  h.anim->SetTrigger("Mute");
  // Five frames are 0.5 s, enough for the event at 0.1 s to look for its receiver.
  h.frames(5);
  auto count = [&](const std::string& part) {
    return std::count_if(h.warnings.begin(), h.warnings.end(), [&](const std::string& w) { return w.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("no trigger 'Nope'"), 1);
  EXPECT_EQ(count("no clip 'Nothing'"), 1);
  EXPECT_EQ(count("'Nobody' of 'Screen' has no receiver"), 1);
}

TEST(Animator, ACopyStartsItsOwnMachine) {
  Harness h;
  h.anim->SetTrigger("FadeOut");
  h.frames(2);
  // The original is 0.2 s into its fade at this point. The quaternion takes w first, so this one
  // means no rotation.
  GameObject& copy = h.rt.instantiate(*h.screen, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  Animator* a = copy.get<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->state, "Idle") << "from its entry clip, not the original's state";
  // Emptied so that the count at the end covers only what the copy's own animator calls.
  copy.get<AnimReceiver>()->calls.clear();
  a->SetTrigger("FadeOut");
  // Twelve frames are 1.2 s, so the clip has passed its end. The time still reads 1.0 because a
  // finished clip is held there.
  h.frames(12);
  EXPECT_FLOAT_EQ(a->stateTime, 1.0f) << "the copy advances on its own";
  EXPECT_EQ(copy.get<AnimReceiver>()->calls.size(), 2u);
}

}  // namespace
