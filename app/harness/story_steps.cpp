// Scenario steps of the story playtests:
//   {at: 1, timeScale: 0}   sets the game's time scale, as a pause menu would
#include <string>

#include "app/harness/steps.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

// Above this a frame would run thousands of physics steps.
constexpr double kMaxTimeScale = 100.0;

float timeScaleOf(const YAML::Node& s, const StepError& error) {
  return values::floatValue(s["timeScale"], "timeScale", error, 0.0, kMaxTimeScale);
}

[[maybe_unused]] const bool storyStepsRegistered = [] {
  registerScenarioAction("timeScale", {[](const YAML::Node& s, const StepError& e) { timeScaleOf(s, e); },
                                       [](const YAML::Node& s, StepContext& ctx) {
                                         ctx.runtime().setTimeScale(timeScaleOf(s, values::inRun(ctx)));
                                       },
                                       std::vector<std::string>{}});
  return true;
}();

}  // namespace

}  // namespace dread
