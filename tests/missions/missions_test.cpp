// Mission behaviours where a scenario cannot reach: the survival clock's
// number format under another locale, and counters while the game is paused.
#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <string>

#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/platform/ui.hpp"
#include "missions/counters.hpp"
#include "missions/timed.hpp"

using namespace dread;
using namespace dread::game;

namespace {

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// Sets the global C++ locale for one test and puts the old one back.
struct GlobalLocale {
  std::locale saved;
  explicit GlobalLocale(const std::locale& l) : saved(std::locale::global(l)) {}
  ~GlobalLocale() { std::locale::global(saved); }
};

struct OneDecimalCase {
  float seconds;
  const char* dot;
};

TEST(SurvivalClock, OneDigitAfterTheLocalesDecimalSeparator) {
  const OneDecimalCase cases[] = {
      {0.0f, "0.0"},    {9.87f, "9.9"},   {0.04f, "0.0"},    {0.05f, "0.1"},  // 0.05f lies just above 0.05
      {0.25f, "0.3"},   {2.25f, "2.3"},   {0.35f, "0.3"},    // 0.35f lies just below 0.35
      {59.96f, "60.0"}, {123456.7f, "123456.7"},             {-1.25f, "-1.3"}, {-0.04f, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(missions::fixedOneDecimal(c.seconds), c.dot) << c.seconds;

  GlobalLocale comma(std::locale(std::locale::classic(), new CommaDecimal));
  for (const auto& c : cases) {
    std::string want = c.dot;
    want[want.find('.')] = ',';
    EXPECT_EQ(missions::fixedOneDecimal(c.seconds), want) << c.seconds;
  }
}

struct Level : test::World {
  Level() { newScene("paused"); }
  GameObject& object(const char* name, const char* tag = nullptr, bool active = true) {
    GameObject& o = scene->createObject(name);
    if (tag) o.setTag(tag);
    o.SetActive(active);
    return o;
  }
  template <class Counter>
  Counter& counter(const char* name) {
    GameObject& label = object(name);
    label.add<Text>();
    return label.add<Counter>();
  }
};

TEST(PausedCounters, SwitchAtOnceWhileTheirWaitingSiblingsStandStill) {
  Level l;
  GameObject& can = l.object("GasCan", "Gasoline");
  GameObject& gasDone = l.object("GasDone", nullptr, false);
  auto& gas = l.counter<GasMission>("GasLabel");
  gas.ObjTrigger = &gasDone;
  // A fuse counter with no fuse left: its completion waits 3 s of game time.
  GameObject& text = l.object("FuseText", nullptr, false);
  GameObject& step = l.object("FuseStep");
  GameObject& next = l.object("FuseNext", nullptr, false);
  auto& fuses = l.counter<FuseMission>("FuseLabel");
  fuses.textObj = &text;
  fuses.Obj1 = &step;
  fuses.Obj2 = &next;
  Ref<GameObject> fuseLabel(&fuses.gameObject());
  l.start();

  l.rt.setTimeScale(0.0f);
  l.frames(2);
  EXPECT_FALSE(gasDone.activeSelf());
  EXPECT_EQ(gas.briefcase, 1);
  EXPECT_TRUE(text.activeSelf());

  can.SetActive(false);
  l.rt.frame();
  EXPECT_EQ(gas.briefcase, 0);
  EXPECT_TRUE(gasDone.activeSelf()) << "a switch-at-once counter completes while paused";

  l.frames(600);  // ten seconds of frames with no game time
  EXPECT_FALSE(next.activeSelf());
  EXPECT_TRUE(step.activeSelf());
  ASSERT_TRUE(fuseLabel);

  l.rt.setTimeScale(1.0f);
  l.frames(179);
  EXPECT_FALSE(next.activeSelf()) << "the wait counts game time only";
  l.frames(2);
  EXPECT_TRUE(next.activeSelf());
  EXPECT_FALSE(step.activeSelf());
  EXPECT_FALSE(text.activeSelf());
  EXPECT_FALSE(fuseLabel) << "the counter removes its own label";
}

}  // namespace
