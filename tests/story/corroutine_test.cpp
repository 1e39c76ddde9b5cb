// The sample counter's log, line for line: the first "Fire" press logs
// nothing, the second counts 1, 2, 3 and on again, the third stops it for good.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"
#include "story/corroutine_examples.hpp"

using namespace dread;

namespace {

TEST(CorroutineExamples, CountsFromTheSecondPressUntilTheThird) {
  Content content;
  Store store{":memory:"};
  Runtime rt{content, store};
  auto s = std::make_unique<Scene>("count", 0);
  s->createObject("Counter").add<game::CorroutineExamples>();
  rt.startScene(std::move(s));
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
