// Expectations on how things stand and move, for the movers' and enemies'
// playtests: an object's local position, its distance to a point or another
// object, its heading, a rigid body's velocity and a renderer's material
// properties. (The world position alone is `position`, of the story's steps.)
//
//   localPosition: {PATH: [x, y, z]}                 relative to the parent; within 0.001, or {is: [x, y, z], within: D}
//   distance:      {PATH: {to: [x, y, z] or PATH, atMost: D, atLeast: D}}   either bound may be left out
//   heading:       {PATH: DEGREES}                   the turn about the vertical axis, the short way round;
//                                                    within 0.01, or {is: DEGREES, within: D}
//   velocity:      {PATH: [x, y, z]}                 the body's on PATH; within 0.001, or {is: ..., within: D},
//                                                    or {direction: [x, y, z], within: DEGREES, speed: [MIN, MAX]}
//   material:      {PATH: {PROPERTY: VALUE, ...}}    the main material of the renderer on PATH: a number,
//                                                    a colour [r, g, b, a] or a texture name; numbers within
//                                                    1e-4 relative, or {is: V, within: D}
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"

namespace dread {

namespace {


float headingOf(const GameObject& o) {
  const glm::vec3 f = o.forward();
  float h = glm::degrees(std::atan2(f.x, f.z));
  return h < 0.0f ? h + 360.0f : h;
}

float angleApart(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

// A wanted value: the value alone, or {is: VALUE, within: TOLERANCE}. Without
// `is` there is nothing to read (`ok` is false; the error is reported).
struct Wanted {
  yaml::Node is;
  double within;
  bool ok = true;
};
Wanted wanted(const yaml::Node& n, const char* what, double tolerance, const StepError& e) {
  if (!n.IsMap()) return {n, tolerance};
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    if (k != "is" && k != "within") e(kv.first, std::string(what) + ": '" + k + "' is not a key here (is, within)");
  }
  const double within = n["within"] ? values::number(n["within"], "within", e, 0.0) : tolerance;
  if (!n["is"]) {
    e(n, std::string(what) + " expects {is: VALUE, within: TOLERANCE}");
    return {yaml::Node(), within, false};
  }
  return {n["is"], within};
}

// An expectation of a map of PATH: VALUE, each value read by `read` into a Judge,
// whose `judge(path, ctx)` gives the verdict.
template <class Read>
Expectation perObject(const char* kind, Read read) {
  return judgedMap(kind, read, [](const auto& entries, ExpectContext& ctx) {
    for (auto& [path, judge] : entries) judge.judge(path, ctx);
  });
}

struct LocalPosition {
  bool ok = false;
  glm::vec3 want{0.0f};
  double within = 0;
  void judge(const std::string& path, ExpectContext& ctx) const {
    if (!ok) return;
    const std::string what = "localPosition " + path + " " + formatVec(want);
    GameObject* o = ctx.find(path);
    if (!o) return ctx.verdict(false, what, "no object at that path");
    const glm::vec3 got = o->localPosition();
    ctx.verdict(glm::length(got - want) <= within, what, "it is at " + formatVec(got));
  }
};
LocalPosition readLocalPosition(const yaml::Node& n, const StepError& e) {
  const Wanted w = wanted(n, "localPosition", 1e-3, e);
  if (!w.ok) return {};
  return {true, values::vec3(w.is, "localPosition", e), w.within};
}

struct Distance {
  bool ok = false;
  bool toObject = false;
  std::string to;  // a path
  glm::vec3 point{0.0f};
  double atMost = INFINITY, atLeast = 0.0;
  bool hasMost = false, hasLeast = false;
  void judge(const std::string& path, ExpectContext& ctx) const {
    if (!ok) return;
    const std::string what = "distance " + path + " to " + (toObject ? to : formatVec(point)) +
                             (hasLeast ? " at least " + formatFloat(static_cast<float>(atLeast)) : "") +
                             (hasMost ? " at most " + formatFloat(static_cast<float>(atMost)) : "");
    GameObject* o = ctx.find(path);
    GameObject* other = toObject ? ctx.find(to) : nullptr;
    if (!o || (toObject && !other)) return ctx.verdict(false, what, "no object at " + (o ? to : path));
    const float d = glm::length(o->position() - (other ? other->position() : point));
    ctx.verdict(d <= atMost && d >= atLeast, what, "it is " + formatFloat(d));
  }
};
Distance readDistance(const yaml::Node& n, const StepError& e) {
  Distance d;
  if (!values::map(n, "distance", e)) return d;
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    if (k != "to" && k != "atMost" && k != "atLeast") e(kv.first, "distance: '" + k + "' is not a key here (to, atMost, atLeast)");
  }
  const yaml::Node to = n["to"];
  if (!to) return e(n, "distance expects {to: [x, y, z] or PATH, atMost: D, atLeast: D}"), d;
  d.ok = true;
  d.toObject = to.IsScalar();
  d.to = to.Scalar();
  if (!d.toObject) d.point = values::vec3(to, "to", e);
  d.hasMost = static_cast<bool>(n["atMost"]);
  d.hasLeast = static_cast<bool>(n["atLeast"]);
  if (d.hasMost) d.atMost = values::number(n["atMost"], "atMost", e, 0.0);
  if (d.hasLeast) d.atLeast = values::number(n["atLeast"], "atLeast", e, 0.0);
  return d;
}

struct Heading {
  bool ok = false;
  float want = 0;
  double within = 0;
  void judge(const std::string& path, ExpectContext& ctx) const {
    if (!ok) return;
    const std::string what = "heading " + path + " " + formatFloat(want);
    GameObject* o = ctx.find(path);
    if (!o) return ctx.verdict(false, what, "no object at that path");
    const float got = headingOf(*o);
    ctx.verdict(angleApart(got, want) <= within, what, "it heads " + formatFloat(got));
  }
};
Heading readHeading(const yaml::Node& n, const StepError& e) {
  const Wanted w = wanted(n, "heading", 0.01, e);
  if (!w.ok) return {};
  return {true, values::floatValue(w.is, "heading", e), w.within};
}

struct Velocity {
  bool ok = false;
  bool byDirection = false;
  glm::vec3 want{0.0f};
  double within = 1e-3;
  glm::vec2 speed{0.0f, INFINITY};
  void judge(const std::string& path, ExpectContext& ctx) const {
    if (!ok) return;
    const std::string what = "velocity " + path + (byDirection ? " along " : " ") + formatVec(want);
    GameObject* o = ctx.find(path);
    Rigidbody* body = o ? o->get<Rigidbody>() : nullptr;
    if (!body) return ctx.verdict(false, what, o ? "the object has no Rigidbody" : "no object at that path");
    const glm::vec3 got = body->velocity();
    if (!byDirection) return ctx.verdict(glm::length(got - want) <= within, what, "it is " + formatVec(got));
    const float s = glm::length(got);
    const float apart = s > 0.0f ? glm::degrees(std::acos(glm::clamp(glm::dot(got / s, glm::normalize(want)), -1.0f, 1.0f)))
                                 : 180.0f;
    ctx.verdict(apart <= within && s >= speed.x && s <= speed.y, what,
                "it is " + formatVec(got) + " (" + formatFloat(apart) + " degrees off, speed " + formatFloat(s) + ")");
  }
};
Velocity readVelocity(const yaml::Node& n, const StepError& e) {
  Velocity v;
  v.byDirection = n.IsMap() && n["direction"];
  if (v.byDirection) {
    for (auto kv : n) {
      const std::string k = kv.first.Scalar();
      if (k != "direction" && k != "within" && k != "speed")
        e(kv.first, "velocity: '" + k + "' is not a key here (direction, within, speed)");
    }
    v.want = values::vec3(n["direction"], "direction", e);
    if (!(glm::length(v.want) > 0.0f)) e(n["direction"], "direction expects a vector that is not zero");
    v.within = n["within"] ? values::number(n["within"], "within", e, 0.0, 180.0) : 0.5;
    if (n["speed"]) v.speed = values::vec2(n["speed"], "speed", e);
  } else {
    const Wanted w = wanted(n, "velocity", 1e-3, e);
    if (!w.ok) return v;
    v.want = values::vec3(w.is, "velocity", e);
    v.within = w.within;
  }
  v.ok = true;
  return v;
}

struct MaterialProps {
  struct Prop {
    std::string name;
    nlohmann::json want;
    double within;
  };
  std::vector<Prop> props;
  void judge(const std::string& path, ExpectContext& ctx) const {
    GameObject* o = ctx.find(path);
    Renderer* r = o ? o->get<Renderer>() : nullptr;
    const Material* m = r ? r->sharedMaterial() : nullptr;
    if (!m)
      return ctx.verdict(false, "material " + path,
                         !o ? "no object at that path" : !r ? "the object has no renderer" : "the renderer has no material");
    for (const Prop& p : props) {
      const std::string what = "material " + path + " " + p.name + " = " + values::show(p.want);
      nlohmann::json got;
      if (p.want.is_number()) got = m->GetFloat(p.name);
      else if (p.want.is_array()) {
        const glm::vec4 c = m->GetColor(p.name);
        got = {c.r, c.g, c.b, c.a};
      } else {
        const Texture2D* t = m->GetTexture(p.name);
        got = t ? nlohmann::json(t->name) : nlohmann::json();
      }
      const bool ok = p.within >= 0.0 && p.want.is_number() ? std::fabs(got.get<double>() - p.want.get<double>()) <= p.within
                                                            : values::matches(got, p.want);
      ctx.verdict(ok, what, "it is " + values::show(got) + " (material " + m->name + ")");
    }
  }
};
MaterialProps readMaterial(const yaml::Node& n, const StepError& e) {
  MaterialProps m;
  if (!values::map(n, "material", e)) return m;
  for (auto kv : n) {
    const Wanted w = wanted(kv.second, "material", -1.0, e);
    if (!w.ok) continue;
    m.props.push_back({kv.first.Scalar(), values::value(w.is, "material", e), w.within});
  }
  return m;
}

[[maybe_unused]] const bool kMotionExpectations = [] {
  registerExpectation("localPosition", perObject("localPosition", readLocalPosition));
  registerExpectation("distance", perObject("distance", readDistance));
  registerExpectation("heading", perObject("heading", readHeading));
  registerExpectation("velocity", perObject("velocity", readVelocity));
  registerExpectation("material", perObject("material", readMaterial));
  return true;
}();

}  // namespace

}  // namespace dread
