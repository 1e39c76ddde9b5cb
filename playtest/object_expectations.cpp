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

#include "playtest/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"  // before codec.hpp, which it completes
#include "host/core/codec.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {


// A vector, or {is: VECTOR, within: TOLERANCE}.
struct Near {
  // Euler angles in degrees as the playtest gives them; they become a quaternion only when
  // rotation() judges them.
  glm::vec3 value{0.0f};
  float within = 0.0f;
};
// Accepts both spellings of a wanted vector. In the map form an unknown key or a missing 'is' is
// reported through `e`, and without 'is' the value stays at its zero default.
Near nearOf(const yaml::Node& n, const char* what, float fallback, const StepError& e) {
  Near r;
  // Set before the forms part, so a bare vector and a map without 'within' both end up with the
  // caller's tolerance.
  r.within = fallback;
  if (n.IsMap()) {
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

// Runs `f` for every PATH: VALUE whose object is there.
template <class T, class F>
void eachObject(const Entries<T>& v, ExpectContext& ctx, const char* kind, F f) {
  for (auto& [path, want] : v) {
    GameObject* o = ctx.find(path);
    // A missing object is a failed verdict, not a skipped entry, and the loop goes on, so one
    // check can report several wrong paths.
    if (!o) ctx.verdict(false, std::string(kind) + " " + path, "no object at that path");
    else f(*o, path, want);
  }
}

// Hands out each key with its place in the YAML as a use of an object path. A value that is not a
// map yields nothing here; complaining about it is left to the reader.
PathLister keysArePaths() {
  return [](const yaml::Node& v, std::vector<PathUse>& out) {
    if (v.IsMap())
      for (auto kv : v)
        if (kv.first.IsScalar()) out.push_back({kv.first.Mark(), kv.first.Scalar(), ""});
  };
}

// Near a perfect match the float arithmetic in rotation() is coarse: a dot product one float step
// below 1 already comes out as about 0.04 degrees. A much tighter tolerance would accept only a
// dot product that rounds to exactly 1.
constexpr float kRotationWithin = 0.1f;   // degrees

Near readRotation(const yaml::Node& n, const StepError& e) { return nearOf(n, "rotation", kRotationWithin, e); }

void rotation(const Entries<Near>& v, ExpectContext& ctx) {
  eachObject(v, ctx, "rotation", [&](GameObject& o, const std::string& path, const Near& n) {
    const glm::quat a = o.rotation(), b = eulerDegrees(n.value);
    // A quaternion and its negative are the same orientation, hence the absolute value. The cap at
    // 1 matters because rounding can push the product just above it, where acos gives NaN and the
    // comparison below fails.
    const float dot = std::min(1.0f, std::fabs(glm::dot(a, b)));
    // The dot product is the cosine of half the angle between the two. Unturned against a wanted
    // [0, 90, 0] it is 0.7071, acos gives 45 degrees, and doubling gives 90.
    const float apart = glm::degrees(2.0f * std::acos(dot));
    // The verdict rests on `apart` alone. The Euler angles in the message are one of several
    // triples for the same orientation, so they may differ from the wanted ones even when the
    // check passes.
    ctx.verdict(apart <= n.within, "rotation " + path + " " + formatVec(n.value),
                "it is " + formatVec(glm::degrees(glm::eulerAngles(a))) + ", " + formatFloat(apart) + " degrees apart");
  });
}

void tag(const Entries<std::string>& v, ExpectContext& ctx) {
  eachObject(v, ctx, "tag", [&](GameObject& o, const std::string& path, const std::string& t) {
    ctx.verdict(o.tag() == t, "tag " + path + " " + t, "it is tagged " + o.tag());
  });
}

void layer(const Entries<int>& v, ExpectContext& ctx) {
  eachObject(v, ctx, "layer", [&](GameObject& o, const std::string& path, int l) {
    ctx.verdict(o.layer() == l, "layer " + path + " " + std::to_string(l), "it is on layer " + std::to_string(o.layer()));
  });
}

// Reads the inner map of one object, type name to wanted presence. Unknown type names are reported
// here, with the registered names at hand for the message.
Entries<bool> readHas(const yaml::Node& v, const StepError& e) {
  Entries<bool> out;
  if (!values::map(v, "has", e)) return out;
  for (auto c : v) {
    if (!Registry::get().find(c.first.Scalar()))
      e(c.first, unknownName("component type", c.first.Scalar(), Registry::get().names()));
    out.emplace_back(c.first.Scalar(), values::boolean(c.second, "has", e));
  }
  return out;
}

void has(const Entries<Entries<bool>>& v, ExpectContext& ctx) {
  eachObject(v, ctx, "has", [&](GameObject& o, const std::string& path, const Entries<bool>& want) {
    for (auto& [type, wanted] : want) {
      const TypeInfo* t = Registry::get().find(type);
      // The lookup may return null, so it is tested before being dereferenced; a type the registry
      // lacks counts as not present.
      const bool got = t && o.getByType(*t) != nullptr;
      ctx.verdict(got == wanted, "has " + path + " " + type + " " + (wanted ? "true" : "false"),
                  got ? "it has one" : "it has none");
    }
  });
}

void count(const Entries<int>& v, ExpectContext& ctx) {
  for (auto& [t, want] : v) {
    Scene* s = ctx.runtime().scene();
    // The match is exact, not a minimum, and having no scene counts as zero objects.
    const int got = s ? static_cast<int>(s->findWithTag(t).size()) : 0;
    ctx.verdict(got == want, "count " + t + " " + std::to_string(want), std::to_string(got) + " active objects bear it");
  }
}

void writes(const Entries<int>& v, ExpectContext& ctx) {
  for (auto& [key, want] : v) {
    // Counts records by key alone, whatever value was written. A wanted 0 therefore asserts that
    // the key was not written at all.
    int got = 0;
    for (auto& w : ctx.writes())
      if (w.key == key) ++got;
    ctx.verdict(got == want, "writes " + key + " " + std::to_string(want),
                std::to_string(got) + " since the previous check");
  }
}

// "Type.name" of a class-wide counter that the class registered with `shared`.
const StaticInfo* staticNamed(const std::string& text) {
  // Splits at the first dot: in "FuseMission.fuseCount" it is at index 11, so the type is the
  // first 11 characters and the counter starts at 12. The result points into the registry's own
  // list, and is null when the dot, the type or the counter is missing.
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return nullptr;
  const TypeInfo* t = Registry::get().find(text.substr(0, dot));
  if (!t) return nullptr;
  for (auto& s : t->statics)
    if (s.name == text.substr(dot + 1)) return &s;
  return nullptr;
}

Entries<nlohmann::json> readStatic(const yaml::Node& v, const StepError& e) {
  Entries<nlohmann::json> out;
  if (!values::map(v, "static", e)) return out;
  for (auto kv : v) {
    const std::string text = kv.first.Scalar();
    out.emplace_back(text, values::value(kv.second, "static", e));
    if (staticNamed(text)) continue;
    // The lookup failed, so its steps are repeated to learn which one did and choose the message.
    const size_t dot = text.find('.');
    const TypeInfo* t = dot == std::string::npos ? nullptr : Registry::get().find(text.substr(0, dot));
    std::vector<std::string> names;
    if (t)
      for (auto& s : t->statics) names.push_back(s.name);
    // The order of the tests matters: `t` is null both without a dot and for an unknown type, so
    // the dot is tested first, and `t->name` is reached only with a type in hand.
    e(kv.first, dot == std::string::npos ? "static expects \"Type.name\""
                : !t                     ? unknownName("component type", text.substr(0, dot), Registry::get().names())
                                         : t->name + " has no class-wide counter '" + text.substr(dot + 1) + "' (counters: " +
                                               joinNames(names) + ")" +
                                               didYouMean(text.substr(dot + 1), names));
  }
  return out;
}

void statics(const Entries<nlohmann::json>& v, ExpectContext& ctx) {
  for (auto& [text, want] : v) {
    // Resolved by name again at each check, because the entries hold only text. An unresolved name
    // is compared as JSON null.
    const StaticInfo* s = staticNamed(text);
    const nlohmann::json got = s ? staticJson(*s) : nlohmann::json();
    ctx.verdict(values::matches(got, want), "static " + text + " = " + values::show(want), "it is " + values::show(got));
  }
}

void noLog(const std::string& text, ExpectContext& ctx) {
  std::string found;
  // Only log and warning events with an empty subject count; the text may stand anywhere in the
  // detail, case included. The first hit is kept for the message.
  for (auto& e : ctx.events())
    if ((e.kind == "log" || e.kind == "warning") && e.subject.empty() && e.detail.find(text) != std::string::npos) {
      found = e.detail;
      break;
    }
  ctx.verdict(found.empty(), "noLog \"" + text + "\"", "the log has \"" + found + "\"");
}

Entries<bool> readCursor(const yaml::Node& v, const StepError& e) {
  Entries<bool> out;
  if (!values::map(v, "cursor", e)) return out;
  for (auto kv : v) {
    const std::string k = kv.first.Scalar();
    if (k != "locked" && k != "visible") e(kv.first, "cursor: '" + k + "' is not one of locked, visible");
    out.emplace_back(k, values::boolean(kv.second, "cursor", e));
  }
  return out;
}

void cursor(const Entries<bool>& v, ExpectContext& ctx) {
  const Input& in = ctx.runtime().input();
  for (auto& [k, want] : v) {
    // Anything but "locked" is taken as "visible", which relies on readCursor reporting other
    // keys.
    const bool got = k == "locked" ? in.cursorLocked() : in.cursorVisible();
    ctx.verdict(got == want, "cursor " + k + " " + (want ? "true" : "false"), std::string("it is ") + (got ? "true" : "false"));
  }
}

// The lambda runs during static initialization and registers the expectations as a side effect;
// the bool exists only to make that happen.
[[maybe_unused]] const bool kObjectExpectations = [] {
  // The returned reader keeps the bare pointer, so `kind` must outlive the registration, as the
  // string literals below do.
  auto textOf = [](const char* kind) {
    return [kind](const yaml::Node& n, const StepError& e) { return values::text(n, kind, e); };
  };
  // The bounds 0 to `hi` keep the cast to int in range: the largest used, 1e9, fits a 32-bit int.
  auto countOf = [](const char* kind, double hi) {
    return [kind, hi](const yaml::Node& n, const StepError& e) { return static_cast<int>(values::number(n, kind, e, 0, hi)); };
  };
  registerExpectation("rotation", judgedMap("rotation", readRotation, rotation, keysArePaths()));
  registerExpectation("tag", judgedMap("tag", textOf("tag"), tag, keysArePaths()));
  registerExpectation("layer", judgedMap("layer", countOf("layer", 31), layer, keysArePaths()));
  registerExpectation("has", judgedMap("has", readHas, has, keysArePaths()));
  // No path lister here or for "writes": their keys are tags and store keys, not object paths.
  registerExpectation("count", judgedMap("count", countOf("count", 1e9), count));
  registerExpectation("writes", judgedMap("writes", countOf("writes", 1e9), writes));
  // From here on the reader takes the whole value and walks any map itself, where the judgedMap
  // readers above get one entry's value at a time.
  registerExpectation("static", judged(readStatic, statics));
  registerExpectation("noLog", judged(textOf("noLog"), noLog));
  registerExpectation("cursor", judged(readCursor, cursor));
  return true;
}();

}  // namespace

}  // namespace dread
