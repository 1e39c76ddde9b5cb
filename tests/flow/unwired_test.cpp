// Flow behaviours with nothing wired: every call that reaches a missing
// reference stops at that step with one warning naming the class and the
// field, the steps before it keep their effect, and nothing after it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"
#include "tests/support/param_names.hpp"

using namespace dread;

namespace {

struct UnwiredCase {
  const char* type;
  const char* op;         // empty: the behaviour's own frame step
  const char* missing;    // "Class.field" in the warning
  float timeScaleAfter;   // the time scale set by the steps before the fault (it starts at 0.5)
};
void PrintTo(const UnwiredCase& c, std::ostream* os) { *os << c.type << (*c.op ? "." : "") << c.op; }

class Unwired : public testing::TestWithParam<UnwiredCase> {};

TEST_P(Unwired, StopsAtTheMissingReference) {
  const UnwiredCase& c = GetParam();
  test::World w;
  Runtime& rt = w.rt;
  const TypeInfo* t = Registry::get().find(c.type);
  ASSERT_NE(t, nullptr) << c.type;
  GameObject& o = w.newScene("level").createObject("Thing");
  Behaviour& b = o.addComponent(t->create());
  w.start();
  rt.setTimeScale(0.5f);
  if (*c.op) {
    const OpInfo* op = t->op(c.op);
    ASSERT_NE(op, nullptr) << c.type << "." << c.op;
    rt.invoke(b, *op, OpArg{});
  } else {
    rt.frame();
  }
  const auto warnings = w.warnings();
  ASSERT_EQ(warnings.size(), 1u) << c.type << "." << c.op;
  EXPECT_NE(warnings[0].find(std::string("Missing reference: ") + c.missing), std::string::npos) << warnings[0];
  EXPECT_FLOAT_EQ(rt.time.timeScale, c.timeScaleAfter) << c.type << "." << c.op;
  EXPECT_FALSE(rt.hasPendingScene()) << "a load after the faulty step never runs";
  EXPECT_TRUE(w.store.values().empty()) << "nor does an unlock after it";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Unwired,
    testing::Values(UnwiredCase{"LevelManagerUnlocked", "", "LevelManagerUnlocked.Button (of its own object)", 0.5f},
                    UnwiredCase{"LoadZoviMapExplore", "Levelunlocked", "LoadZoviMapExplore.Button", 0.5f},
                    UnwiredCase{"EndAutoUnlockLevel", "", "EndAutoUnlockLevel.animator", 0.5f},
                    UnwiredCase{"EnterUnlockLevel", "FadeToLevel", "EnterUnlockLevel.animator", 0.5f},
                    UnwiredCase{"LevelLoadFade", "SendRestart", "LevelLoadFade.restartMenu", 0.5f},
                    UnwiredCase{"LevelLoadFade", "muteMusic", "LevelLoadFade.levelMusic", 0.5f},
                    UnwiredCase{"LevelEndNextMM", "", "LevelEndNextMM.LevelSound", 0.0f},
                    UnwiredCase{"LevelEndNextMM", "RestartLevel", "LevelEndNextMM.LevelSound", 1.0f},
                    UnwiredCase{"LevelEndNextMM1", "StartNewLevel1", "LevelEndNextMM1.LevelSound", 1.0f},
                    UnwiredCase{"LevelEndNextMM2", "ButtonMenu2", "LevelEndNextMM2.LevelSound", 1.0f}),
    [](const auto& p) { return std::string(p.param.type) + "_" + (*p.param.op ? p.param.op : "frame"); });

}  // namespace
