// A playtest step that turns the view as a player does, through the look axes:
//   {at: 1, look: [4, 1.6, 2], over: 0.5}     towards a point
//   {at: 1, look: Door, over: 0.5}            towards an object
//   {at: 1, look: Door, view: Player/Eye}     another view than the main camera's
// It feeds "Mouse X" and "Mouse Y" for the frames of `over`, so the SmoothMouse
// behaviours that turn the view (the body about the vertical, the head up and down)
// are in the path with their sensitivity and smoothing. It aims at where the view
// will settle: a view still easing towards an earlier turn counts from that end.
#include <cmath>
#include <string>
#include <variant>

#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/camera.hpp"
#include "host/platform/input.hpp"
#include "host/runtime.hpp"
#include "motion/smooth_mouse.hpp"

namespace dread {

namespace {

using game::SmoothMouse;

struct Look {
  std::variant<glm::vec3, std::string> target;  // a point, or an object path
  float over = 0.25f;
  std::string view;  // empty: the main camera's object
};

Look readLook(const yaml::Node& s, const StepError& e) {
  Look l;
  const yaml::Node v = s["look"];
  if (v.IsSequence()) l.target = values::vec3(v, "look", e);
  else if (v.IsScalar() && !v.Scalar().empty()) l.target = v.Scalar();
  else e(v, "look expects a point [x, y, z] or an object path");
  if (s["over"]) l.over = values::floatValue(s["over"], "over (seconds)", e, 0, 60);
  if (s["view"]) l.view = values::text(s["view"], "view", e);
  return l;
}

// The SmoothMouse on `o` or above it that turns about `axis` ("Mouse X" or "Mouse Y").
SmoothMouse* turning(GameObject* o, bool yaw) {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* m = dynamic_cast<SmoothMouse*>(c.get()); m && m->enabled()) {
        const auto a = m->axes;
        if (a == SmoothMouse::RotationAxes::MouseXAndY || a == (yaw ? SmoothMouse::RotationAxes::MouseX : SmoothMouse::RotationAxes::MouseY))
          return m;
      }
  return nullptr;
}

float degrees(float r) { return r * 180.0f / 3.14159265358979f; }
// The short way round, in -180..180.
float wrapped(float d) { return d - 360.0f * std::floor((d + 180.0f) / 360.0f); }

class Turn final : public StepTask {
 public:
  Turn(int frames, float x, float y) : frames_(frames), x_(x), y_(y) {}
  bool advance(StepContext& ctx) override {
    Input& in = ctx.runtime().input();
    if (done_++ < frames_) {
      in.setAxis("Mouse X", x_);
      in.setAxis("Mouse Y", y_);
      return false;
    }
    release(in);
    return true;
  }
  void replaced(StepContext& ctx) override { release(ctx.runtime().input()); }
  void unfinished(StepContext& ctx) override { release(ctx.runtime().input()); }

 private:
  void release(Input& in) {
    in.setAxis("Mouse X", 0.0f);
    in.setAxis("Mouse Y", 0.0f);
  }
  int frames_, done_ = 0;
  float x_, y_;
};

void runLook(const Look& l, StepContext& ctx) {
  Runtime& rt = ctx.runtime();
  const std::string what = "look " + (std::holds_alternative<std::string>(l.target) ? std::get<std::string>(l.target) : std::string("at a point"));
  GameObject* view = nullptr;
  if (!l.view.empty()) {
    if (!(view = ctx.find(l.view))) return ctx.verdict(false, what, "no view object at '" + l.view + "'");
  } else if (Camera* cam = Camera::main()) {
    view = &cam->gameObject();
  }
  if (!view) return ctx.verdict(false, what, "no main camera to turn (name one with 'view:')");
  glm::vec3 to{0.0f};
  if (auto* p = std::get_if<glm::vec3>(&l.target)) to = *p;
  else if (GameObject* o = ctx.find(std::get<std::string>(l.target))) to = o->position();
  else return ctx.verdict(false, what, "no object at that path");

  SmoothMouse* body = turning(view, true);
  SmoothMouse* head = turning(view, false);
  if (!body && !head) return ctx.verdict(false, what, "no SmoothMouse turns " + view->path() + " or an object above it");
  const glm::vec3 f = view->forward(), d = to - view->position();
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < 1e-5f && std::abs(d.y) < 1e-5f) return ctx.verdict(false, what, "the point is where the view stands");
  // Where the view will settle once the smoothing has caught up with what it was fed.
  const float heading = degrees(std::atan2(f.x, f.z)) + (body ? body->rotationX - body->rotAverageX : 0.0f);
  const float pitch = degrees(std::asin(glm::clamp(f.y, -1.0f, 1.0f))) + (head ? head->rotationY - head->rotAverageY : 0.0f);
  const float turn = body && flat >= 1e-5f ? wrapped(degrees(std::atan2(d.x, d.z)) - heading) : 0.0f;
  const float tilt = head ? degrees(std::atan2(d.y, flat)) - pitch : 0.0f;
  const int frames = std::max(1, static_cast<int>(std::lround(l.over / rt.settings.frameTime)));
  const float x = body && body->sensitivityX != 0.0f ? turn / (static_cast<float>(frames) * body->sensitivityX) : 0.0f;
  const float y = head && head->sensitivityY != 0.0f ? tilt / (static_cast<float>(frames) * head->sensitivityY) : 0.0f;
  // Shown to a hundredth of a degree: the last digits of the angles say nothing to a reader.
  const auto shown = [](float v) { return formatFloat(std::round(v * 100.0f) / 100.0f + 0.0f); };
  if (rt.timeline.enabled())
    rt.timeline.emit("look", view->path(),
                     "turns " + shown(turn) + " and tilts " + shown(tilt) + " degrees over " + std::to_string(frames) +
                         " frames (Mouse X " + formatFloat(x) + ", Mouse Y " + formatFloat(y) + " each)",
                     {{"turn", turn}, {"tilt", tilt}, {"frames", frames}, {"mouseX", x}, {"mouseY", y}});
  ctx.startTask("look", std::make_unique<Turn>(frames, x, y));
}

[[maybe_unused]] const bool kLookStep = [] {
  registerScenarioAction("look", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                    return [l = readLook(s, e)](StepContext& ctx) { runLook(l, ctx); };
                                  },
                                  std::vector<std::string>{"over", "view"},
                                  [](const yaml::Node& s, std::vector<PathUse>& out) {
                                    if (s["look"].IsScalar()) out.push_back({s["look"].Mark(), s["look"].Scalar(), ""});
                                    if (s["view"].IsScalar()) out.push_back({s["view"].Mark(), s["view"].Scalar(), ""});
                                  }});
  describeScenarioAction("look", schemas::either({schemas::vec3("a point to look at"), schemas::path("an object to look at")}),
                         {{"over", schemas::number("seconds the turn takes (default 0.25)", 0)},
                          {"view", schemas::path("the object that looks (default: the main camera's)")}});
  return true;
}();

}  // namespace

}  // namespace dread
