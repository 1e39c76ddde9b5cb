// Playtest steps that drive the input layer:
//   {at: 1, hold: Use}  {at: 2, release: Use}  {at: 2, press: Fire}
//   {at: 2, key: Escape}  {at: 2, axis: Mouse X, value: 0.5}
#include <memory>
#include <string>

#include "playtest/steps.hpp"
#include "host/core/codec.hpp"
#include "host/core/nearest.hpp"
#include "host/platform/input.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

using Drive = void (Input::*)(std::string_view);

// Waits for the end of the run to say whether the game ever asked for the input a
// step drove: a misspelt button otherwise shows only as failures elsewhere.
class Heard final : public StepTask {
 public:
  // `key` stays `None` for buttons and axes, which are looked up by name; a real key code makes
  // `unfinished` ask by code instead.
  Heard(std::string kind, std::string name, KeyCode key = KeyCode::None)
      : kind_(std::move(kind)), name_(std::move(name)), key_(key) {}
  // Never reports itself done, so the task is still open when the run ends and `unfinished` gets
  // its turn.
  bool advance(StepContext&) override { return false; }
  void unfinished(StepContext& ctx) override {
    const Input& in = ctx.runtime().input();
    // Input keeps track of what the game asked for. A key is checked by its parsed code, because
    // the spelling in the playtest is kept only for the message.
    if (key_ != KeyCode::None ? in.wasRead(key_) : in.wasRead(name_)) return;
    ctx.warn("the game never read the " + kind_ + " '" + name_ + "' during the run");
  }

 private:
  std::string kind_, name_;
  KeyCode key_;
};

// The task name joins kind and name, so holding and releasing "Use" both start a task called
// "heard button Use", while a key of the same name gets its own.
void listen(StepContext& ctx, const std::string& kind, const std::string& name, KeyCode key = KeyCode::None) {
  if (!ctx.fromFile()) return;  // a player at a window may press what they like
  ctx.startTask("heard " + kind + " " + name, std::make_unique<Heard>(kind, name, key));
}

// Reads the name stored under the action's own key, so `hold: Use` yields "Use". An empty name is
// refused along with lists and maps.
std::string buttonOf(const yaml::Node& step, const char* action, const StepError& error) {
  const yaml::Node v = step[action];
  if (!v.IsScalar() || v.Scalar().empty()) error(v, std::string(action) + " expects a button name such as \"Use\"");
  return v.Scalar();
}

// Builds hold, release and press from one pattern; only the Input method to call differs. The name
// is checked when the step is read, and the method is called when it runs. `action` is kept as a
// bare pointer, so it must outlive the registration, as the string literals passed below do.
ScenarioAction buttonStep(const char* action, Drive drive) {
  return {[action, drive](const yaml::Node& s, const StepError& e) -> StepRun {
            return [name = buttonOf(s, action, e), drive](StepContext& ctx) {
              (ctx.runtime().input().*drive)(name);
              listen(ctx, "button", name);
            };
          },
          std::vector<std::string>{}};
}

// A suggestion is offered only when the node is a scalar, since a list or map has no text to
// compare with the known key names.
KeyCode keyOf(const yaml::Node& v, const StepError& error) {
  KeyCode k{};
  if (!v.IsScalar() || !parseKey(v.Scalar(), k))
    error(v, "key expects a key name such as \"Escape\", \"Tab\", \"M\", got " + describeNode(v) +
                 (v.IsScalar() ? didYouMean(v.Scalar(), keyNames()) : std::string()));
  return k;
}

[[maybe_unused]] const bool kInputSteps = [] {
  registerScenarioAction("hold", buttonStep("hold", &Input::hold));
  registerScenarioAction("release", buttonStep("release", &Input::release));
  registerScenarioAction("press", buttonStep("press", &Input::press));
  // Keeps both forms of the key: the code drives the input and lets Heard ask by code, while the
  // text as written appears in the warning.
  registerScenarioAction("key", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                   return [k = keyOf(s["key"], e), name = s["key"].Scalar()](StepContext& ctx) {
                                     ctx.runtime().input().pressKey(k);
                                     listen(ctx, "key", name, k);
                                   };
                                 },
                                 std::vector<std::string>{}});
  // `value` is listed at the end as the key this step takes besides `axis`; the button and key
  // steps list none.
  registerScenarioAction("axis", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                    if (!s["axis"].IsScalar() || s["axis"].Scalar().empty())
                                      e(s["axis"], "axis expects an axis name such as \"Mouse X\"");
                                    float value = 0.0f;
                                    if (!s["value"]) e(s, "an axis step needs 'value'");
                                    else value = values::floatValue(s["value"], "value", e);
                                    return [name = s["axis"].Scalar(), value](StepContext& ctx) {
                                      // Sets the axis once, when the step runs. Unlike the look
                                      // step, nothing here sets it back to zero afterwards.
                                      ctx.runtime().input().setAxis(name, value);
                                      listen(ctx, "axis", name);
                                    };
                                  },
                                  std::vector<std::string>{"value"}});
  return true;
}();

}  // namespace

}  // namespace dread
