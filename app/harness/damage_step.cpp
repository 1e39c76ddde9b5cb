// The scenario step `damage`: a hit of given damage delivered like the
// framework's damage sources do.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "app/harness/scenario.hpp"
#include "app/harness/steps.hpp"
#include "host/core/names.hpp"
#include "host/core/timeline.hpp"
#include "host/core/scene.hpp"
#include "host/fps/damage.hpp"
#include "host/runtime.hpp"

namespace dread {

// ---- the scenario step ----------------------------------------------------------
//   {at: 1, damage: PATH, amount: 40, fromPlayer: true, explosion: false, from: [x, y, z], attacker: PATH}

namespace {

// runDamageStep leans on these checks: it reads `damage` as a scalar and `amount` as a number
// without first testing that they are there.
void checkDamageStep(const YAML::Node& s, const StepError& error) {
  for (const char* k : {"damage", "attacker"})
    if (s[k] && (!s[k].IsScalar() || s[k].Scalar().empty())) error(s[k], std::string(k) + " expects an object path");
  if (!s["amount"]) error(s, "a damage step needs 'amount', the damage to deal");
  else values::floatValue(s["amount"], "amount", error);
  for (const char* k : {"fromPlayer", "explosion"})
    if (s[k]) values::boolean(s[k], k, error);
  if (s["from"]) values::vec3(s["from"], "from", error);
}

nlohmann::json vecJson(glm::vec3 v) { return {v.x, v.y, v.z}; }

void runDamageStep(const YAML::Node& s, StepContext& ctx) {
  Runtime& rt = ctx.runtime();
  const StepError error = values::inRun(ctx);
  const std::string path = s["damage"].Scalar();
  // A target that is not in the scene gives a warning and ends the step; the run goes on.
  GameObject* target = findPath(rt, path);
  if (!target) {
    rt.warn("damage: no object at " + path);
    return;
  }
  // The player is looked up even without `fromPlayer`, because its position is the default origin
  // of the hit.
  GameObject* player = rt.scene() ? rt.scene()->findFirstWithTag(playerTag()) : nullptr;
  Hit h;
  h.damage = values::floatValue(s["amount"], "amount", error);
  // An absent flag short-circuits to false, so values::boolean sees only nodes that exist.
  h.isPlayer = s["fromPlayer"] && values::boolean(s["fromPlayer"], "fromPlayer", error);
  h.isExplosion = s["explosion"] && values::boolean(s["explosion"], "explosion", error);
  if (s["from"]) h.attackerPos = values::vec3(s["from"], "from", error);
  else if (player) h.attackerPos = player->position();
  // The direction runs from the origin to the target: a target at (0, 0, 5) hit from (0, 0, 2)
  // gives the difference (0, 0, 3). Naming an `attacker` does not move this origin; only `from`
  // does.
  h.attackDir = directionOf(target->position() - h.attackerPos);
  // A named attacker wins over the player, and one that cannot be found stops the step before any
  // damage is dealt.
  if (s["attacker"]) {
    h.attacker = findPath(rt, s["attacker"].Scalar());
    if (!h.attacker) {
      rt.warn("damage: no attacker at " + s["attacker"].Scalar());
      return;
    }
  } else if (h.isPlayer) {
    h.attacker = player;
  }
  // Emitted before delivery, so the hit precedes in the timeline whatever its delivery emits, and
  // is recorded even when nothing takes it.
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

// The constant exists only so that its initializer runs and registers the step during static
// initialization.
[[maybe_unused]] const bool damageStepRegistered = [] {
  registerScenarioAction("damage", {checkDamageStep, runDamageStep,
                                   std::vector<std::string>{"amount", "fromPlayer", "explosion", "from", "attacker"},
                                   [](const YAML::Node& s, std::vector<PathUse>& out) {
                                     // Non-scalar nodes are passed over here, since
                                     // checkDamageStep is what reports them.
                                     for (const char* k : {"damage", "attacker"})
                                       if (const YAML::Node n = s[k]; n && n.IsScalar()) out.push_back({n, n.Scalar(), ""});
                                   }});
  return true;
}();

}  // namespace

}  // namespace dread
