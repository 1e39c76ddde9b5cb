// Expectations for fights: how an enemy stands (its controller and its
// navigation agent) and how the player stands (hit points and ammunition).
//
//   agent:  {PATH: {state: chase, sees: true, hasPath: true, pathPending: false, partial: false,
//                   pathCorners: N, pathLength: L, remaining: D, destination: {to: [x, y, z], atMost: D}}}
//   player: {hitPoints: H, dead: false, ammo: N, reserve: N, reloading: false, weapon: 0}
// Any key may be left out. A number is exact (within 1e-4 relative), or a range
// {atLeast: A, atMost: B} with either bound left out. `player` reads the object
// tagged "Player": its controller, and the weapon handling at or below it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <string>

#include <glm/glm.hpp>

#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/names.hpp"
#include "host/core/nearest.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/fps/navigation.hpp"
#include "host/fps/player_controller.hpp"
#include "host/runtime.hpp"

namespace dread {

// Builds the list once, on the first call, by walking the enum from 0 up to `Dead`, so a name's
// index equals its AIState value. This relies on the enumerators running without gaps and on
// `Dead` being the last: a state added after it would be missing here, and readAgent would then
// refuse that name in a playtest.
const std::vector<std::string>& enemyStates() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int s = 0; s <= static_cast<int>(AIState::Dead); ++s) n.push_back(aiStateName(static_cast<AIState>(s)));
    return n;
  }();
  return names;
}

namespace {

// A number, or a range {atLeast, atMost}.
struct Bounds {
  // Both bounds are inclusive, and a bound left out stays infinite, so it never fails a finite
  // value. A NaN fails both comparisons and so does not hold.
  double lo = -INFINITY, hi = INFINITY;
  // Starts with a space, because numberVerdict appends it straight to the name of the measured
  // thing: "player ammo" and " at least 3" give "player ammo at least 3".
  std::string text;
  bool holds(double v) const { return v >= lo && v <= hi; }
};
// Turns either form into one closed interval, so that the judging code needs no second case for
// exact numbers. A map must give at least one of the two bounds; anything else is read as a
// number.
Bounds boundsOf(const yaml::Node& n, const std::string& what, const StepError& e) {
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
  const double v = values::number(n, what, e);
  // The tolerance scales with the value but never drops below 1e-4, so small numbers and zero
  // still get some room. For 200 it is 0.02, which accepts 199.98 to 200.02; for 0 it is 0.0001
  // either way. For whole counts such as ammunition this still means exactly that number.
  const double tol = 1e-4 * std::max(1.0, std::fabs(v));
  b.lo = v - tol;
  b.hi = v + tol;
  b.text = " " + formatFloat(static_cast<float>(v));
  return b;
}

// What an entry judges, read once when the playtest is read.
using Judgements = std::vector<std::function<void(ExpectContext&)>>;

void numberVerdict(ExpectContext& ctx, const std::string& what, const Bounds& b, double got) {
  ctx.verdict(b.holds(got), what + b.text, "it is " + formatFloat(static_cast<float>(got)));
}
void boolVerdict(ExpectContext& ctx, const std::string& what, bool want, bool got) {
  ctx.verdict(got == want, what + (want ? " true" : " false"), got ? "it is true" : "it is false");
}

// Finds the parts of the agent on `path` when judged; false (with a failed
// verdict) when the object or the part is missing.
struct AgentParts {
  AI* ai = nullptr;
  NavMeshAgent* agent = nullptr;
};
// Judges presence first: on failure it has already given the verdict, so the caller must not give
// another. Only the part asked for through `needsAgent` is sure to be non-null on success; the
// other pointer in `out` may be null and must not be used unchecked. The lookup is repeated for
// each judgement, so no pointer is kept from one to the next.
bool agentParts(ExpectContext& ctx, const std::string& path, const std::string& what, bool needsAgent, AgentParts& out) {
  GameObject* o = ctx.find(path);
  if (!o) {
    ctx.verdict(false, what, "no object at that path");
    return false;
  }
  out.ai = o->get<AI>();
  out.agent = o->get<NavMeshAgent>();
  if (needsAgent ? !out.agent : !out.ai) {
    ctx.verdict(false, what, std::string("the object has no ") + (needsAgent ? "NavMeshAgent" : "AI"));
    return false;
  }
  return true;
}

// Checks the keys first, then turns each key that is present into one closure. Spelling and value
// errors are reported here, while reading, and the closures only look at the game. They capture
// the path, the wanted value and the label by value, since they run after this function and its
// locals are gone.
Judgements readAgent(const std::string& path, const yaml::Node& n, const StepError& e) {
  Judgements out;
  if (!values::map(n, "agent", e)) return out;
  static const char* const kKeys[] = {"state", "sees", "hasPath", "pathPending", "partial", "pathCorners",
                                      "pathLength", "remaining", "destination"};
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    bool known = false;
    for (const char* key : kKeys) known = known || k == key;
    if (!known)
      e(kv.first, "agent: '" + k + "' is not a key here (state, sees, hasPath, pathPending, partial, pathCorners, "
                  "pathLength, remaining, destination)");
  }
  // Ends in a space so that the key can follow directly, as in "agent Guard state chase".
  const std::string who = "agent " + path + " ";
  if (const yaml::Node s = n["state"]) {
    const std::string want = values::text(s, "state", e);
    const auto& states = enemyStates();
    // A misspelt state could never match and would look like a fault in the game, so it is refused
    // while reading, with the closest known name suggested.
    if (std::find(states.begin(), states.end(), want) == states.end())
      e(s, "agent: state is '" + want + "', which is not one of " + joinNames(states) + didYouMean(want, states));
    // The state and `sees` belong to the AI component, so these two pass false for `needsAgent`;
    // the checks further down read the NavMeshAgent and pass true.
    out.push_back([path, want, what = who + "state " + want](ExpectContext& ctx) {
      AgentParts p;
      if (agentParts(ctx, path, what, false, p)) ctx.verdict(p.ai->state == want, what, "it is " + p.ai->state);
    });
  }
  if (const yaml::Node s = n["sees"]) {
    const bool want = values::boolean(s, "sees", e);
    out.push_back([path, want, what = who + "sees"](ExpectContext& ctx) {
      AgentParts p;
      if (agentParts(ctx, path, what, false, p)) boolVerdict(ctx, what, want, p.ai->seesTarget);
    });
  }
  // Pairs a playtest key with the member it reads, so one loop serves all three flags. The names
  // need not agree: `partial` reads `pathPartial`.
  struct Flag {
    const char* key;
    bool NavMeshAgent::*member;
  };
  for (const Flag f : {Flag{"hasPath", &NavMeshAgent::hasPath}, Flag{"pathPending", &NavMeshAgent::pathPending},
                       Flag{"partial", &NavMeshAgent::pathPartial}}) {
    const yaml::Node s = n[f.key];
    if (!s) continue;
    const bool want = values::boolean(s, f.key, e);
    out.push_back([path, want, member = f.member, what = who + f.key](ExpectContext& ctx) {
      AgentParts p;
      if (agentParts(ctx, path, what, true, p)) boolVerdict(ctx, what, want, p.agent->*member);
    });
  }
  using Read = double (*)(const NavMeshAgent&);
  // Like Flag, but with a reader function instead of a member pointer: each reader converts its
  // member to double, so members of different types can share numberVerdict. The lambdas capture
  // nothing, which is what lets them convert to the plain function pointer `Read`.
  struct Measure {
    const char* key;
    Read read;
  };
  for (const Measure& m : {Measure{"pathCorners", [](const NavMeshAgent& a) { return double(a.pathCorners); }},
                           Measure{"pathLength", [](const NavMeshAgent& a) { return double(a.pathLength); }},
                           Measure{"remaining", [](const NavMeshAgent& a) { return double(a.remainingDistance); }}}) {
    const yaml::Node s = n[m.key];
    if (!s) continue;
    const std::string what = who + m.key;
    out.push_back([path, b = boundsOf(s, what, e), read = m.read, what](ExpectContext& ctx) {
      AgentParts p;
      if (agentParts(ctx, path, what, true, p)) numberVerdict(ctx, what, b, read(*p.agent));
    });
  }
  // Compares where the agent is heading, not where it stands. The distance is a straight line in
  // all three axes, so a difference in height counts too. With `atMost` left out the limit is 0.5:
  // for `to` [4, 0, 2], a destination of [4, 0, 2.25] is 0.25 away and passes.
  if (const yaml::Node d = n["destination"]) {
    if (!values::map(d, "destination", e) || !d["to"]) {
      e(d, "agent: destination expects {to: [x, y, z], atMost: D}");
      return out;
    }
    const glm::vec3 to = values::vec3(d["to"], "to", e);
    const double atMost = d["atMost"] ? values::number(d["atMost"], "atMost", e, 0.0) : 0.5;
    const std::string what = who + "destination within " + formatFloat(static_cast<float>(atMost)) + " of " + formatVec(to);
    out.push_back([path, to, atMost, what](ExpectContext& ctx) {
      AgentParts p;
      if (agentParts(ctx, path, what, true, p))
        ctx.verdict(glm::length(p.agent->destination - to) <= atMost, what, "it is " + formatVec(p.agent->destination));
    });
  }
  return out;
}

// The player's parts when judged: the controller above the object tagged
// "Player" and the weapon handling at or below it.
struct PlayerParts {
  GameObject* player = nullptr;
  PlayerController* controller = nullptr;
  WeaponHandling* weapon = nullptr;
};
// Looks everything up afresh for each judgement. Without a scene or a tagged object all three
// pointers stay null; with a player, either component may still be null on its own, so callers go
// through `lacks` before using one.
PlayerParts playerParts(ExpectContext& ctx) {
  PlayerParts p;
  Scene* scene = ctx.runtime().scene();
  p.player = scene ? scene->findFirstWithTag(playerTag()) : nullptr;
  if (p.player) {
    p.controller = p.player->getInParents<PlayerController>();
    p.weapon = p.player->getInChildren<WeaponHandling>(true);
  }
  return p;
}
// Returns true once it has given the failed verdict, and the caller then stops. `has` receives the
// component pointer converted to bool. The message separates a missing player from a player
// without the part, since the two have different causes in a scene.
bool lacks(ExpectContext& ctx, const PlayerParts& p, const std::string& what, bool has, const char* part) {
  if (has) return false;
  ctx.verdict(false, what, p.player ? std::string("the player has no ") + part : "no object tagged Player");
  return true;
}

// Works as readAgent does, with one closure per key present. Hit points and `dead` come from the
// controller; ammunition, reload and weapon come from the weapon handling, so a player lacking one
// component can still be judged on the other.
Judgements readPlayer(const yaml::Node& n, const StepError& e) {
  Judgements out;
  if (!values::map(n, "player", e)) return out;
  for (auto kv : n) {
    const std::string k = kv.first.Scalar();
    if (k != "hitPoints" && k != "dead" && k != "ammo" && k != "reserve" && k != "reloading" && k != "weapon")
      e(kv.first, "player: '" + k + "' is not a key here (hitPoints, dead, ammo, reserve, reloading, weapon)");
  }
  if (const yaml::Node s = n["hitPoints"]) {
    out.push_back([b = boundsOf(s, "player hitPoints", e)](ExpectContext& ctx) {
      const PlayerParts p = playerParts(ctx);
      if (!lacks(ctx, p, "player hitPoints", p.controller, "PlayerController"))
        numberVerdict(ctx, "player hitPoints", b, p.controller->hitPoints);
    });
  }
  if (const yaml::Node s = n["dead"]) {
    out.push_back([want = values::boolean(s, "dead", e)](ExpectContext& ctx) {
      const PlayerParts p = playerParts(ctx);
      if (!lacks(ctx, p, "player dead", p.controller, "PlayerController"))
        boolVerdict(ctx, "player dead", want, p.controller->dead);
    });
  }
  if (const yaml::Node s = n["reloading"]) {
    out.push_back([want = values::boolean(s, "reloading", e)](ExpectContext& ctx) {
      const PlayerParts p = playerParts(ctx);
      if (!lacks(ctx, p, "player reloading", p.weapon, "WeaponHandling"))
        boolVerdict(ctx, "player reloading", want, p.weapon->reloading);
    });
  }
  // Maps a key to an integer member of the weapon handling; `reserve` reads `reserveAmmo`. Each
  // count goes through boundsOf, so it takes a number or a range like the hit points do.
  struct Count {
    const char* key;
    int32_t WeaponHandling::*member;
  };
  for (const Count c : {Count{"ammo", &WeaponHandling::ammo}, Count{"reserve", &WeaponHandling::reserveAmmo},
                        Count{"weapon", &WeaponHandling::weapon}}) {
    const yaml::Node s = n[c.key];
    if (!s) continue;
    const std::string what = std::string("player ") + c.key;
    out.push_back([b = boundsOf(s, what, e), member = c.member, what](ExpectContext& ctx) {
      const PlayerParts p = playerParts(ctx);
      if (!lacks(ctx, p, what, p.weapon, "WeaponHandling")) numberVerdict(ctx, what, b, double(p.weapon->*member));
    });
  }
  return out;
}

// Runs every judgement even after one has failed, so a single entry can report several wrong
// values at once.
void judgeAll(const Judgements& js, ExpectContext& ctx) {
  for (const auto& j : js) j(ctx);
}

// The initializer runs for its side effect, the two registrations; the bool only gives them a
// place to happen, hence `maybe_unused`.
[[maybe_unused]] const bool kFightExpectations = [] {
  registerExpectation(
      "agent", {[](const yaml::Node& v, const StepError& e) -> ExpectRun {
                  // The outer map goes from object path to checks. The judgements of all paths are
                  // joined into one flat list, which works because each closure carries its own
                  // path.
                  Judgements all;
                  if (values::map(v, "agent", e))
                    for (auto kv : v)
                      for (auto& j : readAgent(kv.first.Scalar(), kv.second, e)) all.push_back(std::move(j));
                  return [all = std::move(all)](ExpectContext& ctx) { judgeAll(all, ctx); };
                },
                [](const yaml::Node& v, std::vector<PathUse>& out) {
                  // This function has no way to report an error, so it passes over malformed input
                  // and leaves the complaint to the reader above.
                  if (!v.IsMap()) return;
                  for (auto kv : v)
                    if (kv.first.IsScalar()) out.push_back({kv.first.Mark(), kv.first.Scalar(), "AI"});
                }});
  // Lists no object paths, because the player is found by tag and not by a path written in the
  // playtest.
  registerExpectation("player", {[](const yaml::Node& v, const StepError& e) -> ExpectRun {
                                  return [all = readPlayer(v, e)](ExpectContext& ctx) { judgeAll(all, ctx); };
                                }});
  return true;
}();

}  // namespace

}  // namespace dread
