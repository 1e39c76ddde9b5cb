// The sample counter's log, line for line: the first "Fire" press logs
// nothing, the second counts 1, 2, 3 and on again, the third stops it for good.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"
#include "story/corroutine_examples.hpp"

using namespace dread;

namespace {

TEST(CorroutineExamples, CountsFromTheSecondPressUntilTheThird) {
  test::World w;
  Runtime& rt = w.rt;
  w.newScene("count").createObject("Counter").add<game::CorroutineExamples>();
  w.start();
  auto seconds = [&](double t) {
    for (int i = 0, n = static_cast<int>(t * 60.0 + 0.5); i < n; ++i) rt.frame();
  };
  auto press = [&] {
    rt.input().press("Fire");
    rt.frame();
  };
  rt.timeline.clearLog();
  press();
  seconds(4.0);
  EXPECT_TRUE(rt.timeline.logSince().empty()) << "the first press only stops";
  press();
  seconds(6.5);  // 1, 2, 3 and the next round's 1, 2, 3, then half a second
  press();
  seconds(5.0);
  EXPECT_EQ(rt.timeline.logSince(), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
}

}  // namespace
