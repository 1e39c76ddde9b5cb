// The scenario step `damage`: a hit of given damage delivered like the
// framework's damage sources do.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "app/harness/scenario.hpp"
#include "host/core/names.hpp"
#include "host/core/timeline.hpp"
#include "host/core/scene.hpp"
#include "host/fps/damage.hpp"
#include "host/runtime.hpp"

namespace dread {

// ---- the scenario step ----------------------------------------------------------
//   {at: 1, damage: PATH, amount: 40, fromPlayer: true, explosion: false, from: [x, y, z], attacker: PATH}

namespace {

const char* const kDamageKeys = "damage, amount, fromPlayer, explosion, from, attacker";

void checkDamageStep(const YAML::Node& s, const std::function<void(const YAML::Node&, std::string)>& error) {
  for (auto kv : s) {
    const std::string k = kv.first.Scalar();
    const YAML::Node& v = kv.second;
    if (k == "at") continue;
    if (k == "damage" || k == "attacker") {
      if (!v.IsScalar() || v.Scalar().empty()) error(v, k + " expects an object path");
    } else if (k == "amount") {
      bool ok = v.IsScalar();
      if (ok) try {
          ok = std::isfinite(v.as<double>());
        } catch (const YAML::Exception&) {
          ok = false;
        }
      if (!ok) error(v, "amount expects a number");
    } else if (k == "fromPlayer" || k == "explosion") {
      bool ok = v.IsScalar();
      if (ok) try {
          (void)v.as<bool>();
        } catch (const YAML::Exception&) {
          ok = false;
        }
      if (!ok) error(v, k + " expects true or false");
    } else if (k == "from") {
      bool ok = v.IsSequence() && v.size() == 3;
      if (ok)
        for (auto x : v) try {
            (void)x.as<double>();
          } catch (const YAML::Exception&) {
            ok = false;
          }
      if (!ok) error(v, "from expects [x, y, z]");
    } else {
      error(kv.first, "'" + k + "' does not belong to a damage step (keys: " + kDamageKeys + ")");
    }
  }
  if (!s["amount"]) error(s, "a damage step needs 'amount', the damage to deal");
}

nlohmann::json vecJson(glm::vec3 v) { return {v.x, v.y, v.z}; }

void runDamageStep(const YAML::Node& s, Runtime& rt) {
  const std::string path = s["damage"].Scalar();
  GameObject* target = findPath(rt, path);
  if (!target) {
    rt.warn("damage: no object at " + path);
    return;
  }
  GameObject* player = rt.scene() ? rt.scene()->findFirstWithTag(playerTag()) : nullptr;
  DamageHit h;
  h.damage = s["amount"].as<float>();
  h.isPlayer = s["fromPlayer"] ? s["fromPlayer"].as<bool>() : false;
  h.isExplosion = s["explosion"] ? s["explosion"].as<bool>() : false;
  if (s["from"]) h.attackerPos = {s["from"][0].as<float>(), s["from"][1].as<float>(), s["from"][2].as<float>()};
  else if (player) h.attackerPos = player->position();
  h.attackDir = directionOf(target->position() - h.attackerPos);
  if (s["attacker"]) {
    h.attacker = findPath(rt, s["attacker"].Scalar());
    if (!h.attacker) {
      rt.warn("damage: no attacker at " + s["attacker"].Scalar());
      return;
    }
  } else if (h.isPlayer) {
    h.attacker = player;
  }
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

[[maybe_unused]] const bool damageStepRegistered = [] {
  registerScenarioAction("damage", {checkDamageStep, runDamageStep});
  return true;
}();

}  // namespace

}  // namespace dread
