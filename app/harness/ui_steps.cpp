// The scenario steps that touch the user interface.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <yaml-cpp/yaml.h>

#include "app/harness/scenario.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {
std::string point(glm::vec2 p) { return "[" + formatFloat(p.x) + ", " + formatFloat(p.y) + "]"; }

glm::vec2 stepPoint(const YAML::Node& step, const char* key) {
  const YAML::Node v = step[key];
  return {v[0].as<float>(), v[1].as<float>()};
}

// Scenario steps: a click is a tap on the user interface as well as a press of
// the primary pointer button; a pointer move reports what it rests on.
[[maybe_unused]] const bool kUiSteps = [] {
  registerScenarioAction("click", {nullptr, [](const YAML::Node& step, Runtime& r) {
                                     const glm::vec2 p = stepPoint(step, "click");
                                     r.input().click(p);
                                     TapUI(p);
                                   }});
  registerScenarioAction("pointer", {nullptr, [](const YAML::Node& step, Runtime& r) {
                                       const glm::vec2 p = stepPoint(step, "pointer");
                                       r.input().setPointer(p);
                                       if (!r.timeline.enabled()) return;
                                       std::vector<RaycastResult> hits;
                                       RaycastAll(p, hits);
                                       GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.get();
                                       r.timeline.emit("ui", top ? top->path() : "", "pointer at " + point(p) + (top ? "" : " over nothing"));
                                     }});
  return true;
}();
}  // namespace

}  // namespace dread
