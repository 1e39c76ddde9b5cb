// Scenario steps of the story playtests:
//   {at: 1, timeScale: 0}   sets the game's time scale, as a pause menu would
#include <cmath>
#include <functional>
#include <string>

#include <yaml-cpp/yaml.h>

#include "app/harness/scenario.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

void checkTimeScaleStep(const YAML::Node& s, const std::function<void(const YAML::Node&, std::string)>& error) {
  for (auto kv : s) {
    const std::string k = kv.first.Scalar();
    if (k == "at") continue;
    if (k != "timeScale") {
      error(kv.first, "'" + k + "' does not belong to a timeScale step (keys: timeScale)");
      continue;
    }
    bool ok = kv.second.IsScalar();
    if (ok) try {
        const double v = kv.second.as<double>();
        ok = std::isfinite(v) && v >= 0.0;
      } catch (const YAML::Exception&) {
        ok = false;
      }
    if (!ok) error(kv.second, "timeScale expects a number at or above 0");
  }
}

void runTimeScaleStep(const YAML::Node& s, Runtime& rt) { rt.setTimeScale(s["timeScale"].as<float>()); }

[[maybe_unused]] const bool storyStepsRegistered = [] {
  registerScenarioAction("timeScale", {checkTimeScaleStep, runTimeScaleStep});
  return true;
}();

}  // namespace

}  // namespace dread
