// Scenario steps and expectations of the story playtests:
//   {at: 1, timeScale: 0}                      sets the game's time scale, as a pause menu would
//   expect: {camera: ScareCam}                 the object of the camera that renders ("none": no camera on)
//   expect: {mainCamera: Player/Eye}           the object of the main camera
//   expect: {position: {Player: [0, 2.4, 3]}}  where objects stand, in world space, within 0.01
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/camera.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

// Above this a frame would run thousands of physics steps.
constexpr double kMaxTimeScale = 100.0;

float timeScaleOf(const yaml::Node& s, const StepError& error) {
  return values::floatValue(s["timeScale"], "timeScale", error, 0.0, kMaxTimeScale);
}

constexpr float kPositionTolerance = 0.01f;

std::string cameraPath(const Camera* c) { return c ? c->gameObject().path() : "none"; }

Expectation cameraExpectation(const char* kind, Camera* (*choose)()) {
  return {[kind, choose](const yaml::Node& v, const StepError& e) -> ExpectRun {
    return [kind, choose, want = values::text(v, kind, e)](ExpectContext& ctx) {
      const std::string got = cameraPath(choose());
      ctx.verdict(got == want, std::string(kind) + " " + want, "it is " + got);
    };
  }};
}

std::string showVec(glm::vec3 p) {
  return "[" + values::show(p.x) + ", " + values::show(p.y) + ", " + values::show(p.z) + "]";
}

Expectation positionExpectation() {
  return {[](const yaml::Node& v, const StepError& e) -> ExpectRun {
    std::vector<std::pair<std::string, glm::vec3>> wanted;
    if (values::map(v, "position", e))
      for (auto kv : v) wanted.emplace_back(kv.first.Scalar(), values::vec3(kv.second, "position", e));
    return [wanted = std::move(wanted)](ExpectContext& ctx) {
            for (auto& [path, want] : wanted) {
              const std::string what = "position " + path + " " + showVec(want);
              GameObject* o = ctx.find(path);
              if (!o) {
                ctx.verdict(false, what, "no object at that path");
                continue;
              }
              const glm::vec3 got = o->position();
              ctx.verdict(glm::length(got - want) <= kPositionTolerance, what, "it stands at " + showVec(got));
            }
    };
  }};
}

[[maybe_unused]] const bool storyExpectationsRegistered = [] {
  registerExpectation("camera", cameraExpectation("camera", &Camera::rendering));
  registerExpectation("mainCamera", cameraExpectation("mainCamera", &Camera::main));
  registerExpectation("position", positionExpectation());
  return true;
}();

[[maybe_unused]] const bool storyStepsRegistered = [] {
  registerScenarioAction("timeScale", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                         return [scale = timeScaleOf(s, e)](StepContext& ctx) { ctx.runtime().setTimeScale(scale); };
                                       },
                                       std::vector<std::string>{}});
  return true;
}();

}  // namespace

}  // namespace dread
