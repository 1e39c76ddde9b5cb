// The playtest steps that touch the user interface:
//   {at: 1, click: [x, y]}    presses and releases the primary pointer button and taps the UI there
//   {at: 1, pointer: [x, y]}  moves the pointer and reports what it rests on
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "playtest/steps.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

ScenarioAction pointStep(const char* action, void (*run)(Runtime&, glm::vec2)) {
  return {[action, run](const yaml::Node& s, const StepError& e) -> StepRun {
            return [p = values::vec2(s[action], action, e), run](StepContext& ctx) { run(ctx.runtime(), p); };
          },
          std::vector<std::string>{}};
}

[[maybe_unused]] const bool kUiSteps = [] {
  registerScenarioAction("click", pointStep("click", [](Runtime& r, glm::vec2 p) {
                           r.input().click(p);
                           TapUI(p);
                         }));
  registerScenarioAction("pointer", pointStep("pointer", [](Runtime& r, glm::vec2 p) {
                           r.input().setPointer(p);
                           if (!r.timeline.enabled()) return;
                           std::vector<RaycastResult> hits;
                           RaycastAll(p, hits);
                           GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.get();
                           r.timeline.emit("ui", top ? top->path() : "",
                                           "pointer at " + formatVec(p) + (top ? "" : " over nothing"));
                         }));
  return true;
}();
}  // namespace

}  // namespace dread
