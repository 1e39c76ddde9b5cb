// Playtest steps that move objects:
//   {at: 1, teleport: Player, to: [0, 1, 5]}
//   {at: 1, walk: Player, to: [0, 1, 9], speed: 3}   over frames, with the character mover if it has one
#include <string>

#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/physics.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

constexpr double kMaxSpeed = 1000.0;  // units per second; beyond it a walk is a teleport

// The object path and the point of a move.
struct Move {
  std::string path;
  glm::vec3 to{0.0f};
};

Move readMove(const yaml::Node& s, const char* action, const StepError& e) {
  Move m;
  if (!s[action].IsScalar() || s[action].Scalar().empty()) e(s[action], std::string(action) + " expects an object path");
  else m.path = s[action].Scalar();
  if (!s["to"]) e(s, std::string("a ") + action + " step needs 'to': [x, y, z]");
  else m.to = values::vec3(s["to"], "to", e);
  return m;
}

PathLister pathOf(const char* action) {
  return [action](const yaml::Node& s, std::vector<PathUse>& out) {
    if (s[action].IsScalar()) out.push_back({s[action].Mark(), s[action].Scalar(), ""});
  };
}

nlohmann::json json(glm::vec3 v) { return {v.x, v.y, v.z}; }

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// A walk over frames to a point on the ground plane: the height of the target is
// not the walker's business (a capsule rests where the ground holds it). It reports
// when it starts, when it is blocked (no headway for a quarter of a second) and
// when it arrives; one still going at the end fails unless it may stop short.
class Walk final : public StepTask {
 public:
  Walk(GameObject& o, glm::vec3 to, float speed, bool mustArrive)
      : who_(&o), path_(o.path()), to_(to), speed_(speed), mustArrive_(mustArrive) {}

  void begin(StepContext& ctx) {
    report(ctx, "to " + formatVec(to_) + " at " + formatFloat(speed_) + " per second from " + formatVec(who_->position()),
           {{"walk", "start"}, {"to", json(to_)}, {"speed", speed_}, {"from", json(who_->position())}});
  }

  bool advance(StepContext& ctx) override {
    GameObject* o = who_.get();
    if (!o) return true;  // gone with its scene or destroyed: nothing left to walk
    const glm::vec3 here = o->position();
    const glm::vec3 d = flat(to_ - here);
    const float dist = glm::length(d);
    if (dist < kArrived) {
      report(ctx, "arrived at " + formatVec(here), {{"walk", "arrived"}, {"at", json(here)}});
      return true;
    }
    const float dt = static_cast<float>(ctx.runtime().settings.frameTime);
    const float stepLen = std::min(dist, speed_ * dt);
    const glm::vec3 delta = d / dist * stepLen;
    CharacterMotor* m = nullptr;
    for (auto& c : o->components())
      if ((m = dynamic_cast<CharacterMotor*>(c.get()))) break;
    if (m) m->motorMove(delta);
    else o->setPosition(here + delta);
    // Headway is judged on the frame after the move, when the mover has slid.
    const float made = glm::length(flat(o->position() - here));
    if (made < 0.1f * stepLen) {
      stuckFor_ += dt;
      if (stuckFor_ >= kBlockedAfter && !blocked_) {
        blocked_ = true;
        report(ctx, "blocked at " + formatVec(o->position()), {{"walk", "blocked"}, {"at", json(o->position())}});
      }
    } else {
      stuckFor_ = 0;
      blocked_ = false;
    }
    return false;
  }

  void replaced(StepContext& ctx) override {
    GameObject* o = who_.get();
    if (!o) return;
    report(ctx, "replaced at " + formatVec(o->position()), {{"walk", "replaced"}, {"at", json(o->position())}});
    // A walk that stood blocked until the next one took over never got there: the same fault as at the end.
    if (blocked_ && mustArrive_)
      ctx.verdict(false, "walk " + path_ + " to " + formatVec(to_),
                  "blocked at " + formatVec(o->position()) + " when the next walk replaced it (mustArrive: false lets it stop short)");
  }

  void unfinished(StepContext& ctx) override {
    GameObject* o = who_.get();
    if (!o) return;
    const std::string where = formatVec(o->position());
    if (!mustArrive_) {
      report(ctx, "stopped short at " + where, {{"walk", "unfinished"}, {"at", json(o->position())}});
      return;
    }
    ctx.verdict(false, "walk " + path_ + " to " + formatVec(to_),
                std::string(blocked_ ? "blocked" : "still walking") + " at " + where +
                    " at the end (mustArrive: false lets it stop short)");
  }

 private:
  static constexpr float kArrived = 1e-3f;
  static constexpr float kBlockedAfter = 0.25f;  // seconds without headway

  void report(StepContext& ctx, std::string detail, nlohmann::json data) {
    Timeline& t = ctx.runtime().timeline;
    if (t.enabled()) t.emit("walk", path_, std::move(detail), std::move(data));
  }

  Ref<GameObject> who_;
  std::string path_;
  glm::vec3 to_;
  float speed_;
  bool mustArrive_;
  float stuckFor_ = 0;
  bool blocked_ = false;
};

[[maybe_unused]] const bool kMoveSteps = [] {
  registerScenarioAction("teleport", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                        return [m = readMove(s, "teleport", e)](StepContext& ctx) {
                                          GameObject* o = ctx.find(m.path);
                                          if (!o) return ctx.verdict(false, "teleport " + m.path, "no object at that path");
                                          o->setPosition(m.to);
                                        };
                                      },
                                      std::vector<std::string>{"to"}, pathOf("teleport")});
  registerScenarioAction(
      "walk", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                 const Move m = readMove(s, "walk", e);
                 const float speed = s["speed"] ? values::floatValue(s["speed"], "speed (units per second)", e, 1e-3, kMaxSpeed) : 3.0f;
                 const bool mustArrive = !s["mustArrive"] || values::boolean(s["mustArrive"], "mustArrive", e);
                 return [m, speed, mustArrive](StepContext& ctx) {
                   GameObject* o = ctx.find(m.path);
                   if (!o) return ctx.verdict(false, "walk " + m.path, "no object at that path");
                   auto walk = std::make_unique<Walk>(*o, m.to, speed, mustArrive);
                   Walk& started = *walk;
                   // One walk per object: a new one replaces the old instead of pulling against it.
                   ctx.startTask("walk " + std::to_string(o->handle().index) + "." + std::to_string(o->handle().gen),
                                 std::move(walk));
                   started.begin(ctx);
                 };
               },
               std::vector<std::string>{"to", "speed", "mustArrive"}, pathOf("walk")});
  return true;
}();

}  // namespace

}  // namespace dread
