// Playtest steps that drive the input layer:
//   {at: 1, hold: Use}  {at: 2, release: Use}  {at: 2, press: Fire}
//   {at: 2, key: Escape}  {at: 2, axis: Mouse X, value: 0.5}
#include <string>

#include "app/harness/steps.hpp"
#include "host/platform/input.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

using Drive = void (Input::*)(std::string_view);

// A missing key, a list and an empty name all end in the same error. The name is not looked up
// here, so an unknown button passes this check.
void checkButton(const YAML::Node& step, const char* action, const StepError& error) {
  const YAML::Node v = step[action];
  if (!v.IsScalar() || v.Scalar().empty()) error(v, std::string(action) + " expects a button name such as \"Use\"");
}

// Pairs checkButton with a run function that calls the chosen Input method through the member
// pointer. The lambdas keep `action` as a bare pointer, so it must outlive the registered step, as
// a string literal does.
ScenarioAction buttonStep(const char* action, Drive drive) {
  return {[action](const YAML::Node& s, const StepError& e) { checkButton(s, action, e); },
          [action, drive](const YAML::Node& s, StepContext& ctx) { (ctx.runtime().input().*drive)(s[action].Scalar()); },
          std::vector<std::string>{}};
}

// Serves both halves of the key step: the check passes its own error handler, the run passes
// values::inRun(ctx). If the handler returns, k is still returned, starting from its zero value.
KeyCode keyOf(const YAML::Node& v, const StepError& error) {
  KeyCode k{};
  if (!v.IsScalar() || !parseKey(v.Scalar(), k)) error(v, "key expects a key name such as \"Escape\", \"Tab\", \"M\"");
  return k;
}

// The lambda runs while the program's statics are initialised, which is what registers the steps.
// Nothing reads the bool.
[[maybe_unused]] const bool kInputSteps = [] {
  registerScenarioAction("hold", buttonStep("hold", &Input::hold));
  registerScenarioAction("release", buttonStep("release", &Input::release));
  registerScenarioAction("press", buttonStep("press", &Input::press));
  registerScenarioAction(
      "key", {[](const YAML::Node& s, const StepError& e) { keyOf(s["key"], e); },
              [](const YAML::Node& s, StepContext& ctx) { ctx.runtime().input().pressKey(keyOf(s["key"], values::inRun(ctx))); },
              std::vector<std::string>{}});
  registerScenarioAction(
      "axis", {[](const YAML::Node& s, const StepError& e) {
                 if (!s["axis"].IsScalar() || s["axis"].Scalar().empty())
                   e(s["axis"], "axis expects an axis name such as \"Mouse X\"");
                 // With no 'value' node to point at, the error goes on the whole step. Otherwise
                 // the number is parsed only for its errors and read again when the step runs.
                 if (!s["value"]) e(s, "an axis step needs 'value'");
                 else values::floatValue(s["value"], "value", e);
               },
               [](const YAML::Node& s, StepContext& ctx) {
                 ctx.runtime().input().setAxis(s["axis"].Scalar(), values::floatValue(s["value"], "value", values::inRun(ctx)));
               },
               std::vector<std::string>{"value"}});
  return true;
}();

}  // namespace

}  // namespace dread
