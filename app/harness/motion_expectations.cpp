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

#include <glm/glm.hpp>

#include "app/harness/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"

namespace dread {

namespace {

std::string vecText(glm::vec3 v) {
  return "[" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + "]";
}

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
  YAML::Node is;
  double within;
  bool ok = true;
};
Wanted wanted(const YAML::Node& n, const char* what, double tolerance, const StepError& e) {
  if (!n.IsMap()) return {n, tolerance};
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    if (k != "is" && k != "within") e(kv.first, std::string(what) + ": '" + k + "' is not a key here (is, within)");
  }
  const double within = n["within"] ? values::number(n["within"], "within", e, 0.0) : tolerance;
  if (!n["is"]) {
    e(n, std::string(what) + " expects {is: VALUE, within: TOLERANCE}");
    return {YAML::Node(), within, false};
  }
  return {n["is"], within};
}

// Checks or evaluates each PATH entry of a map with `each(path, node, error, ctx-or-null)`.
template <class Each>
Expectation perObject(const char* kind, Each each) {
  return {[kind, each](const YAML::Node& v, const StepError& e) {
            if (!values::map(v, kind, e)) return;
            for (auto kv : v) each(kv.first.Scalar(), kv.second, e, nullptr);
          },
          [each](const YAML::Node& v, ExpectContext& ctx) {
            for (auto kv : v) each(kv.first.Scalar(), kv.second, values::inRun(ctx), &ctx);
          }};
}

void localPositionEntry(const std::string& path, const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  const Wanted w = wanted(n, "localPosition", 1e-3, e);
  if (!w.ok) return;
  const glm::vec3 want = values::vec3(w.is, "localPosition", e);
  if (!ctx) return;
  const std::string what = "localPosition " + path + " " + vecText(want);
  GameObject* o = ctx->find(path);
  if (!o) return ctx->verdict(false, what, "no object at that path");
  const glm::vec3 got = o->localPosition();
  ctx->verdict(glm::length(got - want) <= w.within, what, "it is at " + vecText(got));
}

void distanceEntry(const std::string& path, const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  if (!values::map(n, "distance", e)) return;
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    if (k != "to" && k != "atMost" && k != "atLeast") e(kv.first, "distance: '" + k + "' is not a key here (to, atMost, atLeast)");
  }
  const YAML::Node to = n["to"];
  if (!to) return e(n, "distance expects {to: [x, y, z] or PATH, atMost: D, atLeast: D}");
  const bool toObject = to.IsScalar();
  const glm::vec3 point = toObject ? glm::vec3(0.0f) : values::vec3(to, "to", e);
  const double atMost = n["atMost"] ? values::number(n["atMost"], "atMost", e, 0.0) : INFINITY;
  const double atLeast = n["atLeast"] ? values::number(n["atLeast"], "atLeast", e, 0.0) : 0.0;
  if (!ctx) return;
  const std::string what = "distance " + path + " to " + (toObject ? to.Scalar() : vecText(point)) +
                           (n["atLeast"] ? " at least " + formatFloat(static_cast<float>(atLeast)) : "") +
                           (n["atMost"] ? " at most " + formatFloat(static_cast<float>(atMost)) : "");
  GameObject* o = ctx->find(path);
  GameObject* other = toObject ? ctx->find(to.Scalar()) : nullptr;
  if (!o || (toObject && !other)) return ctx->verdict(false, what, "no object at " + (o ? to.Scalar() : path));
  const float d = glm::length(o->position() - (other ? other->position() : point));
  ctx->verdict(d <= atMost && d >= atLeast, what, "it is " + formatFloat(d));
}

void headingEntry(const std::string& path, const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  const Wanted w = wanted(n, "heading", 0.01, e);
  if (!w.ok) return;
  const float want = values::floatValue(w.is, "heading", e);
  if (!ctx) return;
  const std::string what = "heading " + path + " " + formatFloat(want);
  GameObject* o = ctx->find(path);
  if (!o) return ctx->verdict(false, what, "no object at that path");
  const float got = headingOf(*o);
  ctx->verdict(angleApart(got, want) <= w.within, what, "it heads " + formatFloat(got));
}

void velocityEntry(const std::string& path, const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  const bool byDirection = n.IsMap() && n["direction"];
  glm::vec3 want{0.0f};
  double within = 1e-3;
  glm::vec2 speed{0.0f, INFINITY};
  if (byDirection) {
    for (auto kv : n) {
      const std::string k = kv.first.Scalar();
      if (k != "direction" && k != "within" && k != "speed")
        e(kv.first, "velocity: '" + k + "' is not a key here (direction, within, speed)");
    }
    want = values::vec3(n["direction"], "direction", e);
    if (!(glm::length(want) > 0.0f)) e(n["direction"], "direction expects a vector that is not zero");
    within = n["within"] ? values::number(n["within"], "within", e, 0.0, 180.0) : 0.5;
    if (n["speed"]) speed = values::vec2(n["speed"], "speed", e);
  } else {
    const Wanted w = wanted(n, "velocity", 1e-3, e);
    if (!w.ok) return;
    want = values::vec3(w.is, "velocity", e);
    within = w.within;
  }
  if (!ctx) return;
  const std::string what = "velocity " + path + (byDirection ? " along " : " ") + vecText(want);
  GameObject* o = ctx->find(path);
  Rigidbody* body = o ? o->get<Rigidbody>() : nullptr;
  if (!body) return ctx->verdict(false, what, o ? "the object has no Rigidbody" : "no object at that path");
  const glm::vec3 got = body->velocity();
  if (!byDirection) return ctx->verdict(glm::length(got - want) <= within, what, "it is " + vecText(got));
  const float s = glm::length(got);
  const float apart = s > 0.0f ? glm::degrees(std::acos(glm::clamp(glm::dot(got / s, glm::normalize(want)), -1.0f, 1.0f)))
                               : 180.0f;
  ctx->verdict(apart <= within && s >= speed.x && s <= speed.y, what,
               "it is " + vecText(got) + " (" + formatFloat(apart) + " degrees off, speed " + formatFloat(s) + ")");
}

void materialEntry(const std::string& path, const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  if (!values::map(n, "material", e)) return;
  GameObject* o = ctx ? ctx->find(path) : nullptr;
  Renderer* r = o ? o->get<Renderer>() : nullptr;
  const Material* m = r ? r->sharedMaterial() : nullptr;
  if (ctx && !m) {
    return ctx->verdict(false, "material " + path,
                        !o ? "no object at that path" : !r ? "the object has no renderer" : "the renderer has no material");
  }
  for (auto kv : n) {
    const std::string prop = kv.first.Scalar();
    const Wanted w = wanted(kv.second, "material", -1.0, e);
    if (!w.ok) continue;
    const nlohmann::json want = values::value(w.is, "material", e);
    if (!ctx) continue;
    const std::string what = "material " + path + " " + prop + " = " + values::show(want);
    nlohmann::json got;
    if (want.is_number()) got = m->GetFloat(prop);
    else if (want.is_array()) {
      const glm::vec4 c = m->GetColor(prop);
      got = {c.r, c.g, c.b, c.a};
    } else {
      const Texture2D* t = m->GetTexture(prop);
      got = t ? nlohmann::json(t->name) : nlohmann::json();
    }
    const bool ok = w.within >= 0.0 && want.is_number() ? std::fabs(got.get<double>() - want.get<double>()) <= w.within
                                                        : values::matches(got, want);
    ctx->verdict(ok, what, "it is " + values::show(got) + " (material " + m->name + ")");
  }
}

[[maybe_unused]] const bool kMotionExpectations = [] {
  registerExpectation("localPosition", perObject("localPosition", localPositionEntry));
  registerExpectation("distance", perObject("distance", distanceEntry));
  registerExpectation("heading", perObject("heading", headingEntry));
  registerExpectation("velocity", perObject("velocity", velocityEntry));
  registerExpectation("material", perObject("material", materialEntry));
  return true;
}();

}  // namespace

}  // namespace dread
