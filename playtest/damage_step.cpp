// The scenario step `damage`: a hit of given damage delivered like the
// framework's damage sources do.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "playtest/scenario.hpp"
#include "playtest/steps.hpp"
#include "host/core/names.hpp"
#include "host/core/timeline.hpp"
#include "host/core/scene.hpp"
#include "host/fps/damage.hpp"
#include "host/runtime.hpp"

namespace dread {

// ---- the scenario step ----------------------------------------------------------
//   {at: 1, damage: PATH, amount: 40, fromPlayer: true, explosion: false, from: [x, y, z], attacker: PATH}

namespace {

// Turns a `damage` step into a hit on an object in the running scene. readDamage checks the yaml
// and copies what it needs into a Damage, which the step's closure keeps, so running needs no yaml
// node. runDamageStep then resolves the paths against the live scene, builds a Hit, records it on
// the timeline and delivers it. Bad yaml goes to the StepError callback, while an object that
// cannot be found at run time gives a warning and ends the step.
struct Damage {
  std::string path;
  float amount = 0;
  bool fromPlayer = false, explosion = false;
  std::optional<glm::vec3> from;
  std::optional<std::string> attacker;
};

Damage readDamage(const yaml::Node& s, const StepError& error) {
  // An absent `attacker` passes because the key is optional; a present one must be a non-empty
  // scalar.
  for (const char* k : {"damage", "attacker"})
    if (s[k] && (!s[k].IsScalar() || s[k].Scalar().empty())) error(s[k], std::string(k) + " expects an object path");
  Damage d;
  d.path = s["damage"].Scalar();
  if (!s["amount"]) error(s, "a damage step needs 'amount', the damage to deal");
  else d.amount = values::floatValue(s["amount"], "amount", error);
  // The `&&` leaves an absent flag false without calling the reader on a missing node.
  d.fromPlayer = s["fromPlayer"] && values::boolean(s["fromPlayer"], "fromPlayer", error);
  d.explosion = s["explosion"] && values::boolean(s["explosion"], "explosion", error);
  if (s["from"]) d.from = values::vec3(s["from"], "from", error);
  if (s["attacker"]) d.attacker = s["attacker"].Scalar();
  return d;
}

nlohmann::json vecJson(glm::vec3 v) { return {v.x, v.y, v.z}; }

void runDamageStep(const Damage& d, StepContext& ctx) {
  Runtime& rt = ctx.runtime();
  const std::string& path = d.path;
  GameObject* target = findPath(rt, path);
  if (!target) {
    rt.warn("damage: no object at " + path);
    return;
  }
  // Looked up even when the hit is not the player's, since the player's position is also the
  // fallback origin when `from` is absent.
  GameObject* player = rt.scene() ? rt.scene()->findFirstWithTag(playerTag()) : nullptr;
  Hit h;
  h.damage = d.amount;
  h.isPlayer = d.fromPlayer;
  h.isExplosion = d.explosion;
  if (d.from) h.attackerPos = *d.from;
  else if (player) h.attackerPos = player->position();
  // Needs attackerPos settled first. The difference points from attacker to target: from (0, 0, 0)
  // to (0, 0, 5) it is (0, 0, 5).
  h.attackDir = directionOf(target->position() - h.attackerPos);
  // An explicit attacker wins over the player, while isPlayer keeps the value the step gave. A
  // path that finds nothing drops the hit before anything is recorded.
  if (d.attacker) {
    h.attacker = findPath(rt, *d.attacker);
    if (!h.attacker) {
      rt.warn("damage: no attacker at " + *d.attacker);
      return;
    }
  } else if (h.isPlayer) {
    h.attacker = player;
  }
  // Emitted before delivery, so events caused by the hit follow it on the timeline, and a hit that
  // nothing takes is still recorded.
  if (rt.timeline.enabled()) {
    std::string detail = formatFloat(h.damage) + (h.isPlayer ? " by the player" : "") +
                         (h.isExplosion ? " explosion" : "") + " from [" + formatFloat(h.attackerPos.x) + ", " +
                         formatFloat(h.attackerPos.y) + ", " + formatFloat(h.attackerPos.z) + "]";
    if (h.attacker) detail += " attacker " + h.attacker->path();
    rt.timeline.emit("damage", path, detail,
                     {{"amount", h.damage},
                      {"fromPlayer", h.isPlayer},
                      {"explosion", h.isExplosion},
                      {"from", vecJson(h.attackerPos)},
                      {"attacker", h.attacker ? nlohmann::json(h.attacker->path()) : nlohmann::json()}});
  }
  if (deliverDamage(*target, h) == 0) rt.warn("damage: nothing at " + path + " takes damage");
}

// Initialising this constant performs the registration; its value is not read, hence maybe_unused.
[[maybe_unused]] const bool damageStepRegistered = [] {
  registerScenarioAction("damage", {[](const yaml::Node& s, const StepError& e) -> StepRun {
                                     // The init-capture runs readDamage once, when the StepRun is
                                     // made, so mistakes in the yaml are reported before the step
                                     // runs.
                                     return [d = readDamage(s, e)](StepContext& ctx) { runDamageStep(d, ctx); };
                                   },
                                   std::vector<std::string>{"amount", "fromPlayer", "explosion", "from", "attacker"},
                                   [](const yaml::Node& s, std::vector<PathUse>& out) {
                                     // Lists both paths for checking without a run; a non-scalar
                                     // is skipped here because readDamage reports it.
                                     for (const char* k : {"damage", "attacker"})
                                       if (const yaml::Node n = s[k]; n && n.IsScalar()) out.push_back({n.Mark(), n.Scalar(), ""});
                                   }});
  return true;
}();

}  // namespace

}  // namespace dread
