// Expectations for fights: how an enemy stands (its controller and its
// navigation agent) and how the player stands (hit points and ammunition).
//
//   agent:  {PATH: {state: chase, sees: true, hasPath: true, pathPending: false, partial: false,
//                   pathCorners: N, pathLength: L, remaining: D, destination: {to: [x, y, z], atMost: D}}}
//   player: {hitPoints: H, dead: false, ammo: N, reserve: N, reloading: false, weapon: 0}
// Any key may be left out. A number is exact (within 1e-4 relative), or a range
// {atLeast: A, atMost: B} with either bound left out. `player` reads the object
// tagged "Player": its controller, and the weapon handling at or below it.
#include <cmath>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "app/harness/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/names.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/fps/navigation.hpp"
#include "host/fps/player_controller.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

std::string vecText(glm::vec3 v) {
  return "[" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + "]";
}

// A number, or a range {atLeast, atMost}.
struct Bounds {
  // An omitted bound stays infinite, so the comparison on that side holds for any number.
  double lo = -INFINITY, hi = INFINITY;
  std::string text;
};
// Turns both ways of writing a number into one closed interval. `text` begins with a space because
// it is appended directly to the name, as in "player ammo at least 5 at most 10".
Bounds boundsOf(const YAML::Node& n, const std::string& what, const StepError& e) {
  Bounds b;
  if (n.IsMap()) {
    for (auto kv : n) {
      const std::string k = kv.first.Scalar();
      if (k != "atLeast" && k != "atMost") e(kv.first, what + ": '" + k + "' is not a key here (atLeast, atMost)");
    }
    if (!n["atLeast"] && !n["atMost"]) e(n, what + " expects a number or {atLeast: A, atMost: B}");
    if (n["atLeast"]) {
      b.lo = values::number(n["atLeast"], "atLeast", e);
      b.text += " at least " + formatFloat(static_cast<float>(b.lo));
    }
    if (n["atMost"]) {
      b.hi = values::number(n["atMost"], "atMost", e);
      b.text += " at most " + formatFloat(static_cast<float>(b.hi));
    }
    return b;
  }
  const double v = values::number(n, what.c_str(), e);
  // The tolerance is relative but never below 1e-4: for 30 it is 0.003, giving 29.997 to 30.003,
  // and for 0.2 it is 0.0001. With whole counts below 10000 it admits no neighbouring integer.
  const double tol = 1e-4 * std::max(1.0, std::fabs(v));
  b.lo = v - tol;
  b.hi = v + tol;
  b.text = " " + formatFloat(static_cast<float>(v));
  return b;
}

// One key of an entry: checked alone (ctx null) or judged.
struct Key {
  const char* name;
  enum Kind { Text, Bool, Number, Place } kind;
};

// The bounds are read even when `ctx` is null, so a badly written value is reported in the check
// pass; `got` is unused then.
void judgeNumber(ExpectContext* ctx, const std::string& what, const YAML::Node& n, double got, const StepError& e) {
  const Bounds b = boundsOf(n, what, e);
  if (ctx) ctx->verdict(got >= b.lo && got <= b.hi, what + b.text, "it is " + formatFloat(static_cast<float>(got)));
}
// Also reads the wanted value first, so the check pass covers it without judging anything.
void judgeBool(ExpectContext* ctx, const std::string& what, const YAML::Node& n, bool got, const StepError& e) {
  const bool want = values::boolean(n, what.c_str(), e);
  if (ctx) ctx->verdict(got == want, what + (want ? " true" : " false"), got ? "it is true" : "it is false");
}

// Serves both passes. With a null `ctx` it only validates keys and values; with a context it
// validates them again and gives verdicts on the live object. A new key must be added to kKeys and
// handled in both passes.
void agentEntry(const std::string& path, const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  if (!values::map(n, "agent", e)) return;
  static const char* const kKeys[] = {"state", "sees", "hasPath", "pathPending", "partial", "pathCorners",
                                      "pathLength", "remaining", "destination"};
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    bool known = false;
    for (const char* key : kKeys) known = known || k == key;
    // Without this a misspelt key would go unnoticed, because the code below only looks up the
    // names it knows.
    if (!known)
      e(kv.first, "agent: '" + k + "' is not a key here (state, sees, hasPath, pathPending, partial, pathCorners, "
                  "pathLength, remaining, destination)");
  }
  // In the check pass all three pointers are null, so nothing below may use them before `lacking`
  // has returned false.
  GameObject* o = ctx ? ctx->find(path) : nullptr;
  AI* ai = o ? o->get<AI>() : nullptr;
  NavMeshAgent* agent = o ? o->get<NavMeshAgent>() : nullptr;
  const std::string who = "agent " + path + " ";
  // True means do not judge: either this is the check pass or the object or component is missing,
  // in which case the failing verdict has already been given. Callers pass null for `part` when
  // the component is there.
  auto lacking = [&](const std::string& what, const char* part) {
    if (!ctx) return true;
    if (!o) ctx->verdict(false, what, "no object at that path");
    else if (part) ctx->verdict(false, what, std::string("the object has no ") + part);
    return !o || part;
  };
  if (const YAML::Node s = n["state"]) {
    const std::string want = values::text(s, "state", e);
    // Outside the `lacking` test on purpose, so an unknown state name is reported before the run.
    if (want != "patrol" && want != "investigate" && want != "chase" && want != "attack" && want != "dead")
      e(s, "agent: state is one of patrol, investigate, chase, attack, dead");
    const std::string what = who + "state " + want;
    if (!lacking(what, ai ? nullptr : "AI")) ctx->verdict(ai->state == want, what, "it is " + ai->state);
  }
  if (const YAML::Node s = n["sees"]) {
    const std::string what = who + "sees";
    // `lacking` also returns true in the check pass, so the second branch is needed to validate
    // the value there; its `false` is a placeholder that is never judged.
    if (ctx && !lacking(what, ai ? nullptr : "AI")) judgeBool(ctx, what, s, ai->seesTarget, e);
    else if (!ctx) judgeBool(nullptr, what, s, false, e);
  }
  struct Flag {
    const char* key;
    bool NavMeshAgent::*member;
  };
  // The key `partial` reads the member pathPartial; the other two share their member's name.
  for (const Flag f : {Flag{"hasPath", &NavMeshAgent::hasPath}, Flag{"pathPending", &NavMeshAgent::pathPending},
                       Flag{"partial", &NavMeshAgent::pathPartial}}) {
    const YAML::Node s = n[f.key];
    if (!s) continue;
    const std::string what = who + f.key;
    if (ctx && !lacking(what, agent ? nullptr : "NavMeshAgent")) judgeBool(ctx, what, s, agent->*f.member, e);
    else if (!ctx) judgeBool(nullptr, what, s, false, e);
  }
  struct Measure {
    const char* key;
    // Each reader converts its member to double, so that one call to judgeNumber serves all three.
    std::function<double(const NavMeshAgent&)> read;
  };
  for (const Measure& m : {Measure{"pathCorners", [](const NavMeshAgent& a) { return double(a.pathCorners); }},
                           Measure{"pathLength", [](const NavMeshAgent& a) { return double(a.pathLength); }},
                           Measure{"remaining", [](const NavMeshAgent& a) { return double(a.remainingDistance); }}}) {
    const YAML::Node s = n[m.key];
    if (!s) continue;
    const std::string what = who + m.key;
    if (ctx && !lacking(what, agent ? nullptr : "NavMeshAgent")) judgeNumber(ctx, what, s, m.read(*agent), e);
    else if (!ctx) judgeNumber(nullptr, what, s, 0.0, e);
  }
  if (const YAML::Node d = n["destination"]) {
    if (!values::map(d, "destination", e) || !d["to"]) return e(d, "agent: destination expects {to: [x, y, z], atMost: D}");
    const glm::vec3 to = values::vec3(d["to"], "to", e);
    // The default radius is 0.5, and a negative one is outside the range passed to values::number.
    const double atMost = d["atMost"] ? values::number(d["atMost"], "atMost", e, 0.0) : 0.5;
    const std::string what = who + "destination within " + formatFloat(static_cast<float>(atMost)) + " of " + vecText(to);
    if (!lacking(what, agent ? nullptr : "NavMeshAgent"))
      ctx->verdict(glm::length(agent->destination - to) <= atMost, what, "it is " + vecText(agent->destination));
  }
}

// The same two passes as agentEntry, but for one object found by its tag, so the map holds the
// keys directly without a path.
void playerEntries(const YAML::Node& n, const StepError& e, ExpectContext* ctx) {
  if (!values::map(n, "player", e)) return;
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    if (k != "hitPoints" && k != "dead" && k != "ammo" && k != "reserve" && k != "reloading" && k != "weapon")
      e(kv.first, "player: '" + k + "' is not a key here (hitPoints, dead, ammo, reserve, reloading, weapon)");
  }
  Scene* scene = ctx ? ctx->runtime().scene() : nullptr;
  GameObject* p = scene ? scene->findFirstWithTag(playerTag()) : nullptr;
  // The controller is sought upwards from the tagged object and the weapon downwards, so the tag
  // may sit on an object between the two.
  PlayerController* pc = p ? p->getInParents<PlayerController>() : nullptr;
  WeaponHandling* weapon = p ? p->getInChildren<WeaponHandling>(true) : nullptr;
  // Unlike `lacking` in agentEntry, this returns false in the check pass. The judge functions are
  // then called with a null `ctx` and only validate the value.
  auto missing = [&](const std::string& what, bool has, const char* part) {
    if (!ctx || has) return false;
    ctx->verdict(false, what, p ? std::string("the player has no ") + part : "no object tagged Player");
    return true;
  };
  if (const YAML::Node s = n["hitPoints"]) {
    // The test of `pc` inside the argument is required: in the check pass this line is reached
    // with a null controller.
    if (!missing("player hitPoints", pc, "PlayerController")) judgeNumber(ctx, "player hitPoints", s, pc ? pc->hitPoints : 0.0, e);
  }
  if (const YAML::Node s = n["dead"]) {
    if (!missing("player dead", pc, "PlayerController")) judgeBool(ctx, "player dead", s, pc && pc->dead, e);
  }
  if (const YAML::Node s = n["reloading"]) {
    if (!missing("player reloading", weapon, "WeaponHandling"))
      judgeBool(ctx, "player reloading", s, weapon && weapon->reloading, e);
  }
  struct Count {
    const char* key;
    int32_t WeaponHandling::*member;
  };
  // The key `reserve` reads reserveAmmo. All three go through judgeNumber, so a range is accepted
  // for `weapon` as well.
  for (const Count c : {Count{"ammo", &WeaponHandling::ammo}, Count{"reserve", &WeaponHandling::reserveAmmo},
                        Count{"weapon", &WeaponHandling::weapon}}) {
    const YAML::Node s = n[c.key];
    if (!s) continue;
    const std::string what = std::string("player ") + c.key;
    if (!missing(what, weapon, "WeaponHandling")) judgeNumber(ctx, what, s, weapon ? double(weapon->*c.member) : 0.0, e);
  }
}

// Registers both expectations during static initialization; the constant has no other use.
[[maybe_unused]] const bool kFightExpectations = [] {
  registerExpectation("agent",
                      {[](const YAML::Node& v, const StepError& e) {
                         // The check pass hands on a null context, the run pass below its address;
                         // that pointer alone selects the mode.
                         if (!values::map(v, "agent", e)) return;
                         for (auto kv : v) agentEntry(kv.first.Scalar(), kv.second, e, nullptr);
                       },
                       [](const YAML::Node& v, ExpectContext& ctx) {
                         for (auto kv : v) agentEntry(kv.first.Scalar(), kv.second, values::inRun(ctx), &ctx);
                       },
                       [](const YAML::Node& v, std::vector<PathUse>& out) {
                         if (!v.IsMap()) return;
                         for (auto kv : v)
                           if (kv.first.IsScalar()) out.push_back({kv.first, kv.first.Scalar(), "AI"});
                       }});
  // No path lister is given, because `player` names no path.
  registerExpectation("player", {[](const YAML::Node& v, const StepError& e) { playerEntries(v, e, nullptr); },
                                 [](const YAML::Node& v, ExpectContext& ctx) { playerEntries(v, values::inRun(ctx), &ctx); }});
  return true;
}();

}  // namespace

}  // namespace dread
