// The playtest table: registered steps and expectations, checked at load and run
// through the same readers.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "playtest/check.hpp"
#include "playtest/scenario.hpp"
#include "playtest/steps.hpp"
#include "host/core/registry.hpp"
#include "host/core/timeline.hpp"
#include "host/runtime.hpp"

namespace fs = std::filesystem;
using namespace dread;

namespace {

// A scenario file beside the command tests' content (scene "menu" with a Label), named by
// process and test: ctest runs every test in a process of its own, side by side.
std::string tmpName(const std::string& name) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return "tmp_" + std::to_string(getpid()) + "_" + (info ? info->name() : "none") + "_" + name;
}

struct ScenarioFile {
  explicit ScenarioFile(const std::string& text, const std::string& name = "harness_test.yaml")
      : path(fs::path(DREAD_SOURCE_DIR) / "tests/fixtures/cli/scenarios" / tmpName(name)) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~ScenarioFile() { fs::remove(path); }
  fs::path path;
};

struct Played {
  ScenarioResult result;
  std::string out, err;
};

Played play(const std::string& text) {
  ScenarioFile f(text);
  std::ostringstream out, err;
  Played r;
  r.result = runScenario(f.path, {}, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

int probeRuns = 0;

// A class with a class-wide counter that playtests may read as "HarnessCounter.hits".
class HarnessCounter : public Behaviour {
 public:
  void Hit() { hits += 1; }
  static RunStatic<int32_t> hits;
};
RunStatic<int32_t> HarnessCounter::hits{0};
DREAD_REGISTER(HarnessCounter) { r.shared("hits", HarnessCounter::hits).op(DREAD_NAMED(HarnessCounter, Hit)); }

[[maybe_unused]] const bool kProbe = [] {
  registerScenarioAction("probe", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                     values::floatValue(s["probe"], "probe", e);
                                     return [](StepContext&) { ++probeRuns; };
                                   },
                                   std::vector<std::string>{"note"}});
  registerExpectation("frameIs", judged([](const yaml::Node& v, const StepError& e) { return values::number(v, "frameIs", e, 0); },
                                        [](double v, ExpectContext& ctx) {
                                          const auto want = static_cast<int64_t>(v);
                                          ctx.verdict(ctx.runtime().time.frame == want, "frameIs " + formatNumber(v),
                                                      "it is " + std::to_string(ctx.runtime().time.frame));
                                        }));
  return true;
}();

}  // namespace

TEST(HarnessTable, RegisteredStepRunsAndItsKeysAreChecked) {
  probeRuns = 0;
  Played ok = play("start: menu\nsteps:\n  - {at: 0.1, probe: 2, note: fine}\n  - {at: 0.2, probe: 3}\n");
  EXPECT_FALSE(ok.result.invalid) << ok.err;
  EXPECT_EQ(probeRuns, 2);

  Played bad = play("start: menu\nsteps:\n  - {at: 0.1, probe: 2, nite: typo}\n");
  EXPECT_TRUE(bad.result.invalid);
  EXPECT_NE(bad.err.find("_harness_test.yaml:3:25: error: 'nite' does not belong to a probe step (keys: note)"),
            std::string::npos)
      << bad.err;
}

TEST(HarnessTable, RegisteredExpectationIsEvaluatedAndNamesItsStep) {
  Played r = play("start: menu\nsteps:\n  - {at: 0.05, expect: {frameIs: 1}}\n  - {at: 0.1, expect: {frameIs: 99}}\n");
  EXPECT_EQ(r.result.passed, 1) << r.out;
  EXPECT_EQ(r.result.failed, 1);
  EXPECT_NE(r.out.find("FAIL frameIs 99: it is 4 (" ), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(tmpName("harness_test.yaml") + ":4)"), std::string::npos) << r.out;
}

// What the check accepts the run reads the same way: no value passes one and fails the other.
TEST(HarnessTable, ValuesOutOfRangeAreErrorsAtLoad) {
  struct Case {
    const char* step;
    const char* error;
  } cases[] = {
      {"{at: 1, teleport: Label, to: [1e300, 0, 0]}", "4:35: error: to expects a number within the range of a 32-bit float, got 1e300"},
      {"{at: 1, axis: Mouse X, value: abc}", "4:35: error: value expects a number, got 'abc'"},
      {"{at: 1, walk: Label, to: [0, 0, 1], speed: 1e300}", "4:48: error: speed (units per second) expects a number from 0.001 to 1000, got 1e300"},
      {"{at: 1, expect: {timeScale: abc}}", "4:33: error: the expected value expects a number, got 'abc'"},
      {"{at: 1, expect: {volume: 1e300}}", "4:30: error: the expected value expects a number within the range of a 32-bit float"},
      {"{at: 1, click: [1e300, 0]}", "4:21: error: click expects a number within the range of a 32-bit float"},
      {"{at: 1, pointer: [0, .nan]}", "4:26: error: pointer expects a number, got '.nan'"},
      {"{at: 1, expect: {prefs: {Level: 1e300}}}", "4:37: error: the expected value: 1e300 is beyond the range of a 32-bit float"},
      {"{at: 1, expect: {prefs: {Level: 4294967296}}}", "is beyond a 32-bit integer"},
      {"{at: 1, timeScale: 1e9}", "timeScale expects a number from 0 to 100, got 1e9"},
      {"{at: 1, damage: Label, amount: inf}", "amount expects a number, got 'inf'"},
  };
  for (auto& c : cases) {
    Played r = play(std::string("start: menu\nuntil: 2\nsteps:\n  - ") + c.step + "\n");
    EXPECT_TRUE(r.result.invalid) << c.step;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.step << "\n" << r.err;
  }
}

// Each file under tests/fixtures/cli/bad is an input that once aborted or hung a run,
// or passed a check that the run then refused; its first line is the exact error.
TEST(HarnessTable, BadInputsGetTheirLocatedErrorInCheckAndRun) {
  const fs::path dir = fs::path(DREAD_SOURCE_DIR) / "tests/fixtures/cli/bad";
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".yaml") continue;
    ++files;
    SCOPED_TRACE(e.path().filename().string());
    std::string header;
    std::getline(std::ifstream(e.path()) >> std::ws, header);
    const std::string prefix = "# expected: ";
    ASSERT_EQ(header.rfind(prefix, 0), 0u) << "the first line names the expected error";
    const std::string want = e.path().string() + ":" + header.substr(prefix.size());

    Diagnostics errors;
    checkScenario(e.path(), errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().format(), want);

    std::ostringstream out, err;
    const ScenarioResult r = runScenario(e.path(), {}, out, err);
    EXPECT_TRUE(r.invalid);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), want);

    // `dread check FILE`, which reads the file before it knows its kind, says the same.
    std::ostringstream checkOut, checkErr;
    EXPECT_EQ(checkPath(e.path(), checkOut, checkErr), 2);
    EXPECT_EQ(checkErr.str().substr(0, checkErr.str().find('\n')), want);
  }
  EXPECT_GT(files, 0);
}

// A playtest is held to the values a small file may hold, counted as it is read:
// one of many thousand steps is refused at the step that passes the limit.
TEST(HarnessTable, APlaytestOfTooManyStepsIsRefusedWhereItPassesTheLimit) {
  const fs::path file = fs::path(testing::TempDir()) / ("dread-many-steps-" + std::to_string(::getpid()) + ".yaml");
  {
    std::ofstream f(file);
    f << "start: menu\nsteps:\n";
    for (int i = 0; i < 50000; ++i) f << "  - {at: 0.5, key: M}\n";
  }
  Diagnostics errors, warnings;
  Scenario sc;
  EXPECT_FALSE(sc.load(file, errors, warnings));
  ASSERT_EQ(errors.size(), 1u);
  // Five values a step (the map, two keys, two values) and two before the list: the limit falls in step 40,000.
  EXPECT_EQ(errors.front().format(), file.string() + ":40002:5: error: the file holds more than 200000 values (aliases "
                                                     "count each time they are used); a file of this kind never needs that many");
  EXPECT_TRUE(sc.steps.empty());
  fs::remove(file);
}

TEST(HarnessTable, AWalkThatNeverArrivesFailsUnlessItMayStopShort) {
  Played late = play("start: menu\nuntil: 1\nsteps:\n  - {at: 0.1, walk: Label, to: [100, 0, 0], speed: 1}\n");
  EXPECT_EQ(late.result.failed, 1) << late.out;
  EXPECT_NE(late.out.find("FAIL walk Label to [100, 0, 0]: still walking at [0.9"), std::string::npos) << late.out;
  EXPECT_NE(late.out.find("walk      Label  to [100, 0, 0] at 1 per second from [0, 0, 0]"), std::string::npos) << late.out;

  Played shortOk = play("start: menu\nuntil: 1\nsteps:\n  - {at: 0.1, walk: Label, to: [100, 0, 0], speed: 1, mustArrive: false}\n");
  EXPECT_EQ(shortOk.result.failed, 0) << shortOk.out;
  EXPECT_NE(shortOk.out.find("walk      Label  stopped short at [0.9"), std::string::npos) << shortOk.out;
}

TEST(HarnessTable, PlaytestWarningsNameTheirLines) {
  // A button the game never reads, and a step whose time goes back.
  Played r = play("start: menu\nsteps:\n  - {at: 0.5, hold: Usee}\n  - {at: 0.2, expect: {scene: menu}}\n");
  EXPECT_EQ(r.result.warnings, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("_harness_test.yaml:4:10: warning: this step at 0.2 comes after line 3 at 0.5"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("warning   playtest  the game never read the button 'Usee' during the run ("), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("_harness_test.yaml:3)"), std::string::npos) << r.out;
}

TEST(HarnessTable, StaticReadsAClassWideCounterByClassAndName) {
  Played bad = play("start: menu\nsteps:\n  - {at: 0.1, expect: {static: {HarnessCounter.miss: 0}}}\n");
  EXPECT_NE(bad.err.find("HarnessCounter has no class-wide counter 'miss' (counters: hits)"), std::string::npos) << bad.err;
  // A new run starts the counter afresh.
  HarnessCounter::hits = 2;
  Played r = play("start: menu\nsteps:\n  - {at: 0.1, expect: {static: {HarnessCounter.hits: 0}}}\n"
                  "  - {at: 0.2, expect: {static: {HarnessCounter.hits: 3}}}\n");
  EXPECT_EQ(r.result.passed, 1) << r.out;
  EXPECT_NE(r.out.find("FAIL static HarnessCounter.hits = 3: it is 0"), std::string::npos) << r.out;
}
