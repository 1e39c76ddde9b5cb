// Playtest steps that move objects:
//   {at: 1, teleport: Player, to: [0, 1, 5]}
//   {at: 1, walk: Player, to: [0, 1, 9], speed: 3}   over frames, with the character mover if it has one
#include <string>

#include "app/harness/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/platform/physics.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

constexpr double kMaxSpeed = 1000.0;  // units per second; beyond it a walk is a teleport

// The check half of both move steps. Nothing is kept: values::vec3 is called just for the errors
// it reports, and the run half reads 'to' again.
void checkMove(const YAML::Node& s, const char* action, const StepError& e) {
  if (!s[action].IsScalar() || s[action].Scalar().empty()) e(s[action], std::string(action) + " expects an object path");
  if (!s["to"]) e(s, std::string("a ") + action + " step needs 'to': [x, y, z]");
  else values::vec3(s["to"], "to", e);
}

// A target that is not a scalar is skipped here, since checkMove reports it. The last member stays
// empty because these steps name no component type, unlike the set step.
PathLister pathOf(const char* action) {
  return [action](const YAML::Node& s, std::vector<PathUse>& out) {
    if (s[action].IsScalar()) out.push_back({s[action], s[action].Scalar(), ""});
  };
}

// Without 'speed' a walk goes 3 units per second. The lower bound of 0.001 keeps the speed above
// zero; at zero Walk::advance would ask for no movement and the task would not end.
double speedOf(const YAML::Node& s, const StepError& e) {
  return s["speed"] ? values::number(s["speed"], "speed (units per second)", e, 1e-3, kMaxSpeed) : 3.0;
}

class Walk final : public StepTask {
 public:
  Walk(GameObject& o, glm::vec3 to, float speed) : who_(&o), to_(to), speed_(speed) {}
  bool advance(StepContext& ctx) override {
    GameObject* o = who_.get();
    // The object may be gone by a later frame; the walk then ends quietly, with no verdict.
    if (!o) return true;
    const float dt = static_cast<float>(ctx.runtime().settings.frameTime);
    const glm::vec3 d = to_ - o->position();
    const float dist = glm::length(d);
    // The step is cut to the distance left, so it cannot overshoot. At speed 3 and a frame of 0.02
    // s it is 0.06; with 0.05 left it is 0.05, and the walk ends in this call.
    const float stepLen = std::min(dist, speed_ * dt);
    // Already at the target, dist is 0 and dividing by it would give NaN, hence the zero vector.
    const glm::vec3 delta = dist > 0 ? d / dist * stepLen : glm::vec3(0);
    CharacterMotor* m = nullptr;
    for (auto& c : o->components())
      if ((m = dynamic_cast<CharacterMotor*>(c.get()))) break;
    if (m) m->motorMove(delta);
    else o->setPosition(o->position() + delta);
    return dist - stepLen < 1e-4f;
  }

 private:
  Ref<GameObject> who_;
  glm::vec3 to_;
  float speed_;
};

// The constant exists for its initializer, which registers both steps while static objects are set
// up.
[[maybe_unused]] const bool kMoveSteps = [] {
  registerScenarioAction("teleport",
                         {[](const YAML::Node& s, const StepError& e) { checkMove(s, "teleport", e); },
                          [](const YAML::Node& s, StepContext& ctx) {
                            const std::string path = s["teleport"].Scalar();
                            GameObject* o = ctx.find(path);
                            if (!o) return ctx.verdict(false, "teleport " + path, "no object at that path");
                            o->setPosition(values::vec3(s["to"], "to", values::inRun(ctx)));
                          },
                          std::vector<std::string>{"to"}, pathOf("teleport")});
  registerScenarioAction("walk",
                         {[](const YAML::Node& s, const StepError& e) {
                            checkMove(s, "walk", e);
                            speedOf(s, e);
                          },
                          [](const YAML::Node& s, StepContext& ctx) {
                            const std::string path = s["walk"].Scalar();
                            GameObject* o = ctx.find(path);
                            if (!o) return ctx.verdict(false, "walk " + path, "no object at that path");
                            // The number gives each walk its own task name, as in "walk 0" and
                            // "walk 1". It counts on for as long as the process lives.
                            static int walks = 0;
                            ctx.startTask("walk " + std::to_string(walks++),
                                          std::make_unique<Walk>(*o, values::vec3(s["to"], "to", values::inRun(ctx)),
                                                                 static_cast<float>(speedOf(s, values::inRun(ctx)))));
                          },
                          std::vector<std::string>{"to", "speed"}, pathOf("walk")});
  return true;
}();

}  // namespace

}  // namespace dread
