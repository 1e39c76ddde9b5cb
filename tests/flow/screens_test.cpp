// Outcome screens, next-level buttons and fades, run on scenes made in code:
// the per-frame volume of the level-complete screens, the order of a
// next-level button's load request and store write, and fades of no length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/fade.hpp"
#include "flow/outcome.hpp"
#include "flow/progress.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"
#include "host/platform/ui.hpp"
#include "tests/support/param_names.hpp"

using namespace dread;
using namespace dread::game;

namespace {

// A run whose manifest names a few scenes, with one journal of scene requests
// and store writes in the order they happen.
// A game of four empty scenes; the journal has the loads and the store's writes in order.
struct Harness : test::World {
  std::vector<std::string> journal;
  Harness() : test::World(test::ContentFiles{.scenes = {{"menu", ""}, {"level0", ""}, {"level1", ""}, {"level2", ""}}}) {
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "load") journal.push_back("load " + e.subject);
    });
    store.observeWrites([this](std::string_view key, const PrefValue& v, bool) {
      journal.push_back("write " + std::string(key) + " " + std::to_string(std::get<int32_t>(v)));
    });
  }
};

TEST(NextLevelButton, RequestsTheSceneBeforeItWrites) {
  Harness h;
  auto s = std::make_unique<Scene>("menu", 0);
  auto& b = s->createObject("Next").add<ButtonSettings2>();
  b.releasedLevel2 = 22;
  b.nextLevel2 = "level2";
  h.rt.startScene(std::move(s));
  b.ButtonNextLevel2();
  EXPECT_EQ(h.journal, (std::vector<std::string>{"load level2", "write LevelNew2 22"}));
  EXPECT_TRUE(h.rt.hasPendingScene()) << "the scene changes after the frame, not inside the call";
}

// One frame of each level-complete screen, with the listener volume lowered
// beforehand: only chapter 1's screen raises it again, in every frame.
struct ScreenCase {
  const char* screen;
  float volumeAfter;
  const char* key;
  int32_t released;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.screen; }

class LevelCompleteScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(LevelCompleteScreen, PausesSilencesItsSoundAndRecordsEveryFrame) {
  const ScreenCase& c = GetParam();
  Harness h;
  auto s = std::make_unique<Scene>("level1", 2);
  GameObject& sound = s->createObject("LevelSound");
  GameObject& screen = s->createObject("Screen");
  const std::string which = c.screen;
  if (which == "LevelEndNextMM") {
    auto& m = screen.add<LevelEndNextMM>();
    m.LevelSound = &sound;
    m.releasedLevel = c.released;
  } else if (which == "LevelEndNextMM1") {
    auto& m = screen.add<LevelEndNextMM1>();
    m.LevelSound = &sound;
    m.releasedLevel1 = c.released;
  } else {
    auto& m = screen.add<LevelEndNextMM2>();
    m.LevelSound = &sound;
    m.releasedLevel2 = c.released;
  }
  h.rt.startScene(std::move(s));
  for (int frame = 0; frame < 3; ++frame) {
    AudioListener::setVolume(0.25f);
    Time::setTimeScale(1.0f);
    sound.SetActive(true);
    h.journal.clear();
    h.rt.frame();
    EXPECT_FLOAT_EQ(AudioListener::volume(), c.volumeAfter) << c.screen << ", frame " << frame;
    EXPECT_EQ(Time::timeScale(), 0.0f) << c.screen;
    EXPECT_FALSE(sound.activeSelf()) << c.screen;
    EXPECT_EQ(h.journal, (std::vector<std::string>{"write " + std::string(c.key) + " " + std::to_string(c.released)}))
        << c.screen << ", frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LevelCompleteScreen,
                         testing::Values(ScreenCase{"LevelEndNextMM", 1.0f, "Level", 3},
                                         ScreenCase{"LevelEndNextMM1", 0.25f, "LevelNew", 12},
                                         ScreenCase{"LevelEndNextMM2", 0.25f, "LevelNew2", 22}),
                         [](const auto& p) { return std::string(p.param.screen); });

// The buttons of the level-complete screens, pressed while the screen has the
// game paused and the level's sound off: all but chapter 1's go-on button bring
// time and sound back before they ask for their scene.
struct ButtonCase {
  const char* op;
  float timeScaleAfter;
  bool soundAfter;
  const char* load;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.op; }

class LevelCompleteButton : public testing::TestWithParam<ButtonCase> {};

TEST_P(LevelCompleteButton, RestoresTimeAndSoundThenLoads) {
  const ButtonCase& c = GetParam();
  const std::string name = c.op;
  const std::string type = name.substr(0, name.find('.'));
  Harness h;
  auto s = std::make_unique<Scene>("level1", 2);
  GameObject& sound = s->createObject("LevelSound");
  GameObject& screen = s->createObject("Screen");
  screen.SetActive(false);  // the screen's own frame step stays out of this
  if (type == "LevelEndNextMM") {
    auto& m = screen.add<LevelEndNextMM>();
    m.LevelSound = &sound;
    m.nextLevel = "level2";
  } else if (type == "LevelEndNextMM1") {
    auto& m = screen.add<LevelEndNextMM1>();
    m.LevelSound = &sound;
    m.nextLevel1 = "level2";
  } else {
    auto& m = screen.add<LevelEndNextMM2>();
    m.LevelSound = &sound;
    m.nextLevel2 = "level2";
  }
  h.rt.startScene(std::move(s));
  Time::setTimeScale(0.0f);
  sound.SetActive(false);
  Behaviour& b = *static_cast<Behaviour*>(screen.components().front().get());
  const OpInfo* op = b.type().op(name.substr(name.find('.') + 1));
  ASSERT_NE(op, nullptr) << c.op;
  h.journal.clear();
  h.rt.invoke(b, *op, OpArg{});
  EXPECT_EQ(Time::timeScale(), c.timeScaleAfter) << c.op;
  EXPECT_EQ(sound.activeSelf(), c.soundAfter) << c.op;
  EXPECT_EQ(h.journal, (std::vector<std::string>{std::string("load ") + c.load})) << c.op;
}

INSTANTIATE_TEST_SUITE_P(Table, LevelCompleteButton,
                         testing::Values(ButtonCase{"LevelEndNextMM.StartNewLevel", 0.0f, false, "level2"},
                                         ButtonCase{"LevelEndNextMM.RestartLevel", 1.0f, true, "level1"},
                                         ButtonCase{"LevelEndNextMM.mainMenu", 1.0f, true, "level0"},
                                         ButtonCase{"LevelEndNextMM1.StartNewLevel1", 1.0f, true, "level2"},
                                         ButtonCase{"LevelEndNextMM1.mainMenu", 1.0f, true, "level0"},
                                         ButtonCase{"LevelEndNextMM1.ButtonMenu1", 1.0f, true, "level0"},
                                         ButtonCase{"LevelEndNextMM2.StartNewLevel2", 1.0f, true, "level2"},
                                         ButtonCase{"LevelEndNextMM2.mainMenu", 1.0f, true, "level0"},
                                         ButtonCase{"LevelEndNextMM2.ButtonMenu2", 1.0f, true, "level0"}),
                         [](const auto& p) {
                           std::string n = p.param.op;
                           n[n.find('.')] = '_';
                           return n;
                         });

// A fade screen with its restart menu, as the player controller sets it up.
struct FadeRig {
  Harness h;
  GameObject* screen = nullptr;
  GameObject* menu = nullptr;
  Image* image = nullptr;
  LevelLoadFade* fade = nullptr;
  FadeRig() {
    auto s = std::make_unique<Scene>("level1", 2);
    menu = &s->createObject("RestartMenu");
    menu->SetActive(false);
    screen = &s->createObject("FadeScreen");
    image = &screen->add<Image>();
    fade = &screen->add<LevelLoadFade>();
    fade->restartMenu = menu;
    h.rt.startScene(std::move(s));
    fade->attachScreen(*screen, image);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.rt.frame();
  }
};

TEST(LevelLoadFade, FadeInOfNoLengthEndsInItsFirstStep) {
  for (float length : {0.0f, -1.0f}) {
    FadeRig r;
    r.screen->SetActive(false);
    r.fade->FadeAndLoadLevel({0.2f, 0.3f, 0.4f, 1.0f}, length, true);
    EXPECT_FALSE(r.screen->activeSelf()) << length;
    EXPECT_EQ(r.screen->layer(), LevelLoadFade::kFadeLayer);
    EXPECT_EQ(r.image->color, glm::vec4(0.2f, 0.3f, 0.4f, 1.0f)) << "the colour is set, the fade never runs";
  }
}

TEST(LevelLoadFade, FadeOutOfNoLengthGoesStraightToItsWait) {
  FadeRig r;
  r.fade->FadeAndLoadLevel({0, 0, 0, 1}, 0.0f, false);
  EXPECT_TRUE(r.menu->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(r.image->color.a, 0.0f);
  Time::setTimeScale(1.0f);  // the wait runs in game time
  r.frames(59);
  EXPECT_TRUE(r.screen->activeSelf());
  r.frames(2);
  EXPECT_FALSE(r.screen->activeSelf()) << "switched off after the 1-second wait";
  EXPECT_EQ(r.image->color.a, 0.0f);
}

TEST(LevelLoadFade, FadeOutRisesWithGameTimeOnceTheGameRunsAgain) {
  FadeRig r;
  r.fade->FadeAndLoadLevel({1, 0, 0, 1}, 1.2f, false);
  const float first = r.image->color.a;
  r.frames(10);
  EXPECT_EQ(r.image->color.a, first) << "paused: no progress";
  Time::setTimeScale(1.0f);
  r.frames(36);  // 0.6 s more
  EXPECT_NEAR(r.image->color.a, first + 0.5f, 1e-4f);
  EXPECT_EQ(r.image->color.r, 1.0f) << "red, green and blue stay";
  r.frames(40);
  EXPECT_EQ(r.image->color.a, 1.0f);
  EXPECT_TRUE(r.screen->activeSelf()) << "the 1-second wait is still on";
}

}  // namespace
