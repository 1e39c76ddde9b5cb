// Playtest steps of fingers on a touch screen (a playtest with `touch: true`
// shows the scenes' on-screen controls):
//   {at: 1, touch: down, object: HUD/Touch/Controls/Stick}             finger 0 on the middle of an object
//   {at: 1.2, touch: move, object: HUD/Touch/Controls/Stick, offset: [0, 90]}
//   {at: 2, touch: up}                                                 where finger 0 last was
//   {at: 1, touch: down, point: [1500, 500], finger: 1}                at a screen point, in pixels
//   {at: 3, drag: [1500, 500], to: [1700, 500], over: 0.5, finger: 1}  down, a move every frame, up
// A place is `point: [x, y]` or `object: PATH` (the middle of the object's UI
// rectangle on the screen) with an optional `offset: [dx, dy]` in pixels; a
// drag's `drag` and `to` are a point or a path.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/platform/touch.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

constexpr double kMaxFinger = 9.0;

int32_t fingerOf(const yaml::Node& s, const StepError& e) {
  return s["finger"] ? static_cast<int32_t>(values::number(s["finger"], "finger (0 to 9)", e, 0.0, kMaxFinger)) : 0;
}

// A place as read: a screen point, or the path of a UI object whose middle it is.
struct Place {
  glm::vec2 point{0.0f};
  std::string path;  // empty for a point
};

Place readPlace(const yaml::Node& n, const char* what, const StepError& e) {
  Place place;
  if (n.IsSequence()) place.point = values::vec2(n, what, e);
  else if (!n.IsScalar() || n.Scalar().empty())
    e(n, std::string(what) + " expects a screen point [x, y] or the path of a UI object");
  else
    place.path = n.Scalar();
  return place;
}

// The middle of a UI object's rectangle, in screen pixels.
bool screenCentre(StepContext& ctx, const std::string& path, glm::vec2& out) {
  GameObject* o = ctx.find(path);
  RectTransform* t = o ? o->get<RectTransform>() : nullptr;
  Canvas* c = o ? o->getInParents<Canvas>() : nullptr;
  Rect r;
  if (!t || !c || !t->canvasRect(r)) {
    ctx.verdict(false, "touch on " + path,
                o ? "'" + path + "' is no UI object under a canvas" : "there is no object '" + path + "'");
    return false;
  }
  out = r.center() * c->scale();
  return true;
}

bool placeOf(StepContext& ctx, const Place& place, glm::vec2& out) {
  if (place.path.empty()) {
    out = place.point;
    return true;
  }
  return screenCentre(ctx, place.path, out);
}

enum class Phase { Down, Move, Up };

StepRun readTouch(const yaml::Node& s, const StepError& e) {
  const yaml::Node v = s["touch"];
  const std::string phase = v.IsScalar() ? v.Scalar() : std::string();
  if (phase != "down" && phase != "move" && phase != "up") {
    e(v, "touch expects down, move or up");
    return nullptr;
  }
  const Phase ph = phase == "down" ? Phase::Down : phase == "move" ? Phase::Move : Phase::Up;
  if (s["point"] && s["object"]) e(s, "a touch step takes 'point' or 'object', not both");
  std::optional<Place> place;
  if (s["point"]) place = Place{values::vec2(s["point"], "point", e), ""};
  else if (s["object"]) place = readPlace(s["object"], "object", e);
  const glm::vec2 offset = s["offset"] ? values::vec2(s["offset"], "offset", e) : glm::vec2(0.0f);
  if (ph != Phase::Up && !place) e(s, "a touch " + phase + " step needs 'point: [x, y]' or 'object: PATH'");
  const int32_t finger = fingerOf(s, e);
  return [ph, phase, place, offset, finger](StepContext& ctx) {
    Input& in = ctx.runtime().input();
    glm::vec2 p(0.0f);
    if (place) {
      if (!placeOf(ctx, *place, p)) return;
    } else if (const Touch* t = in.findTouch(finger)) {
      p = t->position;
    }
    p += offset;
    if (ph == Phase::Down) TouchDown(finger, p);
    else if (!in.findTouch(finger)) ctx.warn("touch " + phase + " of finger " + std::to_string(finger) + ", which is not down");
    else if (ph == Phase::Move) TouchMove(finger, p);
    else TouchUp(finger, p);
  };
}

// A finger's way from one place to another over a time: it goes down in the
// step's frame, moves a share of the way every frame, and lifts at the end.
class Drag final : public StepTask {
 public:
  Drag(int32_t finger, glm::vec2 from, glm::vec2 to, double over, double start)
      : finger_(finger), from_(from), to_(to), over_(over), start_(start) {}
  bool advance(StepContext& ctx) override {
    Runtime& rt = ctx.runtime();
    if (!rt.input().findTouch(finger_)) return true;  // lifted by another step
    const double t = over_ > 0.0 ? (rt.time.unscaledTime - start_) / over_ : 1.0;
    if (t <= 0.0) return false;
    if (t < 1.0) {
      TouchMove(finger_, from_ + (to_ - from_) * static_cast<float>(t));
      return false;
    }
    TouchMove(finger_, to_);
    TouchUp(finger_, to_);
    return true;
  }
  void replaced(StepContext&) override {
    if (Runtime* rt = Runtime::currentOrNull(); rt && rt->input().findTouch(finger_)) TouchUp(finger_, to_);
  }

 private:
  int32_t finger_;
  glm::vec2 from_, to_;
  double over_, start_;
};

StepRun readDrag(const yaml::Node& s, const StepError& e) {
  const Place from = readPlace(s["drag"], "drag", e);
  Place to;
  if (!s["to"]) e(s, "a drag step needs 'to': a screen point [x, y] or a UI object's path");
  else to = readPlace(s["to"], "to", e);
  const double over = s["over"] ? values::number(s["over"], "over (seconds)", e, 0.0, 600.0) : 0.25;
  const int32_t finger = fingerOf(s, e);
  return [from, to, over, finger](StepContext& ctx) {
    glm::vec2 a, b;
    if (!placeOf(ctx, from, a) || !placeOf(ctx, to, b)) return;
    Runtime& rt = ctx.runtime();
    TouchDown(finger, a);
    ctx.startTask("drag " + std::to_string(finger), std::make_unique<Drag>(finger, a, b, over, rt.time.unscaledTime));
  };
}

PathLister placePaths(std::vector<const char*> keys) {
  return [keys = std::move(keys)](const yaml::Node& s, std::vector<PathUse>& out) {
    for (const char* k : keys)
      if (const yaml::Node n = s[k]; n && n.IsScalar()) out.push_back({n.Mark(), n.Scalar(), ""});
  };
}

[[maybe_unused]] const bool kTouchSteps = [] {
  registerScenarioAction("touch", {readTouch, std::vector<std::string>{"point", "object", "offset", "finger"},
                                   placePaths({"object"})});
  registerScenarioAction("drag", {readDrag, std::vector<std::string>{"to", "over", "finger"}, placePaths({"drag", "to"})});
  return true;
}();

}  // namespace

}  // namespace dread
