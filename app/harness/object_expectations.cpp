// Expectations about objects, their components and the services' state
// (`position`, `camera`, `velocity` and `material` are the story's and the movers'):
//   rotation: {Door: [0, 90, 0]}             Euler degrees, compared as orientations; within 0.1 degrees,
//                                            or {is: [0, 90, 0], within: DEGREES}
//   tag: {Fuse1: Fuse}   layer: {Fuse1: 2}
//   has: {Crate: {Rigidbody: true, BoxCollider: false}}
//   count: {Fuse: 3}                         active objects bearing the tag
//   writes: {Level: 1}                       store writes of the key since the previous check, equal values too
//   static: {"FuseMission.fuseCount": 3}     a class-wide counter by class and name
//   noLog: "Muting music"                    no log line with the text since the previous check
//   cursor: {locked: true, visible: false}
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "app/harness/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"  // before codec.hpp, which it completes
#include "host/core/codec.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

// Prints the wanted angles and the found ones alike, so both halves of a rotation verdict can be
// compared by eye.
std::string shown(glm::vec3 v) { return "[" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + "]"; }

using Check = std::function<void(const YAML::Node&, const StepError&)>;

// A vector, or {is: VECTOR, within: TOLERANCE}.
struct Near {
  glm::vec3 value{0.0f};
  // Tolerance in the unit the caller compares in: degrees for `rotation`.
  float within = 0.0f;
};
// Serves the load-time check (through nearMap) and the evaluation alike, so a form accepted while
// loading is read the same way during the run. A plain vector takes `fallback` as its tolerance;
// in the map form `within` overrides it.
Near nearOf(const YAML::Node& n, const char* what, float fallback, const StepError& e) {
  Near r;
  r.within = fallback;
  if (n.IsMap()) {
    // The keys are looked at one by one so that a misspelt `within` is reported instead of leaving
    // the fallback tolerance silently in force.
    for (auto kv : n) {
      const std::string k = kv.first.Scalar();
      if (k != "is" && k != "within") e(kv.first, std::string(what) + ": '" + k + "' is not one of is, within");
    }
    if (!n["is"]) e(n, std::string(what) + " needs 'is': [x, y, z]");
    else r.value = values::vec3(n["is"], what, e);
    if (n["within"]) r.within = values::floatValue(n["within"], "within", e, 0.0);
    return r;
  }
  r.value = values::vec3(n, what, e);
  return r;
}

// The parsed vectors are thrown away here; parsing them is the check, and the evaluation parses
// them again. `what` is kept as a bare pointer inside the returned function, so it has to outlive
// the registration, as a string literal does.
Check nearMap(const char* what, float fallback) {
  return [what, fallback](const YAML::Node& v, const StepError& e) {
    if (!values::map(v, what, e)) return;
    for (auto kv : v) nearOf(kv.second, what, fallback, e);
  };
}

// Runs `f` for every PATH: VALUE of the map whose object is there.
template <class F>
void eachObject(const YAML::Node& v, ExpectContext& ctx, const char* kind, F f) {
  for (auto kv : v) {
    const std::string path = kv.first.Scalar();
    GameObject* o = ctx.find(path);
    // A missing object is a failed verdict rather than a skipped entry. Otherwise an expectation
    // with a mistyped path would pass without having looked at anything.
    if (!o) ctx.verdict(false, std::string(kind) + " " + path, "no object at that path");
    else f(*o, path, kv.second);
  }
}

// Tells which objects a check names without running it. The `expect` step gathers these lists from
// its checks through its own lister.
PathLister keysArePaths() {
  return [](const YAML::Node& v, std::vector<PathUse>& out) {
    if (v.IsMap())
      for (auto kv : v)
        if (kv.first.IsScalar()) out.push_back({kv.first, kv.first.Scalar(), ""});
  };
}

constexpr float kRotationWithin = 0.1f;   // degrees

void rotation(const YAML::Node& v, ExpectContext& ctx) {
  eachObject(v, ctx, "rotation", [&](GameObject& o, const std::string& path, const YAML::Node& want) {
    const Near n = nearOf(want, "rotation", kRotationWithin, values::inRun(ctx));
    const glm::quat a = o.rotation(), b = eulerDegrees(n.value);
    // A quaternion and its negative are the same orientation, so the sign of the dot product is
    // dropped. Rounding can bring the product slightly above 1, where acos gives NaN; the min
    // prevents that.
    const float dot = std::min(1.0f, std::fabs(glm::dot(a, b)));
    // For unit quaternions the dot product is the cosine of half the angle between them. With the
    // object at y 0 and y 90 wanted, dot is about 0.7071, acos gives 45 degrees, and doubling it
    // gives 90.
    const float apart = glm::degrees(2.0f * std::acos(dot));
    // One orientation can be written as several sets of Euler angles, so the printed angles may
    // differ from the wanted ones more than the orientations do. The distance in degrees is what
    // decides, which is why the message carries it too.
    ctx.verdict(apart <= n.within, "rotation " + path + " " + shown(n.value),
                "it is " + shown(glm::degrees(glm::eulerAngles(a))) + ", " + formatFloat(apart) + " degrees apart");
  });
}

void tag(const YAML::Node& v, ExpectContext& ctx) {
  eachObject(v, ctx, "tag", [&](GameObject& o, const std::string& path, const YAML::Node& want) {
    const std::string t = values::text(want, "tag", values::inRun(ctx));
    ctx.verdict(o.tag() == t, "tag " + path + " " + t, "it is tagged " + o.tag());
  });
}

void layer(const YAML::Node& v, ExpectContext& ctx) {
  eachObject(v, ctx, "layer", [&](GameObject& o, const std::string& path, const YAML::Node& want) {
    const int l = static_cast<int>(values::number(want, "layer", values::inRun(ctx), 0, 31));
    ctx.verdict(o.layer() == l, "layer " + path + " " + std::to_string(l), "it is on layer " + std::to_string(o.layer()));
  });
}

// Type names are looked up while the file loads. Left until the run, a misspelt type would count
// as "it has none" and satisfy an expectation of `false`.
void checkHas(const YAML::Node& v, const StepError& e) {
  if (!values::map(v, "has", e)) return;
  for (auto kv : v) {
    if (!values::map(kv.second, "has", e)) continue;
    for (auto c : kv.second) {
      if (!Registry::get().find(c.first.Scalar()))
        e(c.first, unknownName("component type", c.first.Scalar(), Registry::get().names()));
      values::boolean(c.second, "has", e);
    }
  }
}

void has(const YAML::Node& v, ExpectContext& ctx) {
  eachObject(v, ctx, "has", [&](GameObject& o, const std::string& path, const YAML::Node& want) {
    for (auto c : want) {
      const std::string type = c.first.Scalar();
      const bool wanted = values::boolean(c.second, "has", values::inRun(ctx));
      const TypeInfo* t = Registry::get().find(type);
      const bool got = t && o.getByType(*t) != nullptr;
      // One verdict per component type: {Rigidbody: true, BoxCollider: false} under Crate gives
      // two, so one can fail while the other passes.
      ctx.verdict(got == wanted, "has " + path + " " + type + " " + (wanted ? "true" : "false"),
                  got ? "it has one" : "it has none");
    }
  });
}

void count(const YAML::Node& v, ExpectContext& ctx) {
  for (auto kv : v) {
    const std::string t = kv.first.Scalar();
    const int want = static_cast<int>(values::number(kv.second, "count", values::inRun(ctx), 0, 1e9));
    Scene* s = ctx.runtime().scene();
    // With no scene loaded the count is 0, so `count: {Fuse: 0}` passes then.
    const int got = s ? static_cast<int>(s->findWithTag(t).size()) : 0;
    ctx.verdict(got == want, "count " + t + " " + std::to_string(want), std::to_string(got) + " active objects bear it");
  }
}

void writes(const YAML::Node& v, ExpectContext& ctx) {
  for (auto kv : v) {
    const std::string key = kv.first.Scalar();
    const int want = static_cast<int>(values::number(kv.second, "writes", values::inRun(ctx), 0, 1e9));
    int got = 0;
    // The driver collects this list and empties it after an `expect` step, so several keys checked
    // in one step are counted over the same stretch of time.
    for (auto& w : ctx.writes())
      if (w.key == key) ++got;
    ctx.verdict(got == want, "writes " + key + " " + std::to_string(want),
                std::to_string(got) + " since the previous check");
  }
}

// "Type.name" of a class-wide counter that the class registered with `shared`.
const StaticInfo* staticNamed(const std::string& text) {
  // Splits at the first dot: "FuseMission.fuseCount" looks for the counter fuseCount in the type
  // FuseMission. Null stands for a missing dot, an unknown type and an unknown counter alike;
  // checkStatic works out which it was.
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return nullptr;
  const TypeInfo* t = Registry::get().find(text.substr(0, dot));
  if (!t) return nullptr;
  for (auto& s : t->statics)
    if (s.name == text.substr(dot + 1)) return &s;
  return nullptr;
}

void checkStatic(const YAML::Node& v, const StepError& e) {
  if (!values::map(v, "static", e)) return;
  for (auto kv : v) {
    values::value(kv.second, "static", e);
    const std::string text = kv.first.Scalar();
    if (staticNamed(text)) continue;
    const size_t dot = text.find('.');
    // Null both for a missing dot and for an unknown type. The message below tests the dot first
    // and `t` second, so `t->name` is reached only with a type in hand.
    const TypeInfo* t = dot == std::string::npos ? nullptr : Registry::get().find(text.substr(0, dot));
    std::vector<std::string> names;
    if (t)
      for (auto& s : t->statics) names.push_back(s.name);
    e(kv.first, dot == std::string::npos ? "static expects \"Type.name\""
                : !t                     ? unknownName("component type", text.substr(0, dot), Registry::get().names())
                                         : t->name + " has no class-wide counter '" + text.substr(dot + 1) + "' (counters: " +
                                               joinNames(names) + ")" +
                                               didYouMean(text.substr(dot + 1), names));
  }
}

void statics(const YAML::Node& v, ExpectContext& ctx) {
  for (auto kv : v) {
    const std::string text = kv.first.Scalar();
    const nlohmann::json want = values::value(kv.second, "static", values::inRun(ctx));
    const StaticInfo* s = staticNamed(text);
    // A counter that is not found leaves `got` as JSON null, and that is what gets compared and
    // shown.
    const nlohmann::json got = s ? staticJson(*s) : nlohmann::json();
    ctx.verdict(values::matches(got, want), "static " + text + " = " + values::show(want), "it is " + values::show(got));
  }
}

void noLog(const YAML::Node& v, ExpectContext& ctx) {
  const std::string text = values::text(v, "noLog", values::inRun(ctx));
  std::string found;
  // Warnings that the playtest raises itself carry the subject "playtest", so the test for an
  // empty subject passes over them. The search stops at the first matching line, which is the one
  // the verdict quotes.
  for (auto& e : ctx.events())
    if ((e.kind == "log" || e.kind == "warning") && e.subject.empty() && e.detail.find(text) != std::string::npos) {
      found = e.detail;
      break;
    }
  ctx.verdict(found.empty(), "noLog \"" + text + "\"", "the log has \"" + found + "\"");
}

void checkCursor(const YAML::Node& v, const StepError& e) {
  if (!values::map(v, "cursor", e)) return;
  for (auto kv : v) {
    const std::string k = kv.first.Scalar();
    if (k != "locked" && k != "visible") e(kv.first, "cursor: '" + k + "' is not one of locked, visible");
    values::boolean(kv.second, "cursor", e);
  }
}

void cursor(const YAML::Node& v, ExpectContext& ctx) {
  const Input& in = ctx.runtime().input();
  for (auto kv : v) {
    const std::string k = kv.first.Scalar();
    const bool want = values::boolean(kv.second, "cursor", values::inRun(ctx));
    // checkCursor has refused other keys while loading, so whatever is not `locked` is `visible`
    // here.
    const bool got = k == "locked" ? in.cursorLocked() : in.cursorVisible();
    ctx.verdict(got == want, "cursor " + k + " " + (want ? "true" : "false"), std::string("it is ") + (got ? "true" : "false"));
  }
}

// The initializer of this constant makes the registrations while the program's statics are set up.
// The tables are built on first use, so it does not matter whether this file or scenario.cpp is
// initialized first.
[[maybe_unused]] const bool kObjectExpectations = [] {
  auto mapOfText = [](const char* kind) {
    // `kind` is captured by value because the inner function outlives the call to mapOfText; a
    // reference to the parameter would dangle.
    return [kind](const YAML::Node& v, const StepError& e) {
      if (!values::map(v, kind, e)) return;
      for (auto kv : v) values::text(kv.second, kind, e);
    };
  };
  auto mapOfCount = [](const char* kind, double hi) {
    return [kind, hi](const YAML::Node& v, const StepError& e) {
      if (!values::map(v, kind, e)) return;
      for (auto kv : v) values::number(kv.second, kind, e, 0, hi);
    };
  };
  // The parts are the load-time check, the evaluation and, where the keys are object paths, the
  // lister for them. The keys of `count`, `writes` and `static` are tags, store keys and counters,
  // so those entries have no lister.
  registerExpectation("rotation", {nearMap("rotation", kRotationWithin), rotation, keysArePaths()});
  registerExpectation("tag", {mapOfText("tag"), tag, keysArePaths()});
  registerExpectation("layer", {mapOfCount("layer", 31), layer, keysArePaths()});
  registerExpectation("has", {checkHas, has, keysArePaths()});
  registerExpectation("count", {mapOfCount("count", 1e9), count});
  registerExpectation("writes", {mapOfCount("writes", 1e9), writes});
  registerExpectation("static", {checkStatic, statics});
  registerExpectation("noLog", {[](const YAML::Node& v, const StepError& e) { values::text(v, "noLog", e); }, noLog});
  registerExpectation("cursor", {checkCursor, cursor});
  return true;
}();

}  // namespace

}  // namespace dread
