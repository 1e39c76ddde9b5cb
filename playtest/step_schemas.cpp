// What `dread schema playtest` says of each step and expectation: the type of its
// value and of the keys beside it, with the closed sets (keys, answers) as
// enumerations. A new kind describes itself with describeScenarioAction or
// describeExpectation beside its registration; the kinds below were written
// before that and are described here in one table.
#include <map>

#include "playtest/steps.hpp"
#include "host/platform/input.hpp"

namespace dread {

namespace {

// Built on first use, because descriptions are registered during static initialization (kDescribed
// below does so) and a plain global map in this file might not be constructed when another file
// registers.
std::map<std::string, nlohmann::json>& actionSchemas() {
  static std::map<std::string, nlohmann::json> m;
  return m;
}
// Kept apart from the actions because a name can be both: `ads` and `timeScale` are each a step
// and an expectation, with different schemas.
std::map<std::string, nlohmann::json>& expectationSchemas() {
  static std::map<std::string, nlohmann::json> m;
  return m;
}

// An empty description adds no key, so a schema built without one stays as small as its
// constraints.
nlohmann::json described(nlohmann::json j, const std::string& description) {
  if (!description.empty()) j["description"] = description;
  return j;
}

}  // namespace

// `value` is the schema of what stands after the action's name, `keys` maps each key beside it to
// its schema. Describing a name again replaces the earlier entry. A braced list of pairs that each
// begin with a string becomes a JSON object, which the whole table below relies on.
void describeScenarioAction(std::string name, nlohmann::json value, nlohmann::json keys) {
  actionSchemas()[std::move(name)] = {{"value", std::move(value)}, {"keys", std::move(keys)}};
}
// Expectations have no keys beside them, so the schema is stored bare. A second description of a
// name replaces the first.
void describeExpectation(std::string name, nlohmann::json value) { expectationSchemas()[std::move(name)] = std::move(value); }

// Null for an action that nobody described, so callers must test it. The pointer leads into the
// map itself: a later description of the same name changes what it shows.
const nlohmann::json* scenarioActionSchema(std::string_view name) {
  auto it = actionSchemas().find(std::string(name));
  return it == actionSchemas().end() ? nullptr : &it->second;
}
// Null for an undescribed expectation, with the same pointer into the map as for actions.
const nlohmann::json* expectationSchema(std::string_view name) {
  auto it = expectationSchemas().find(std::string(name));
  return it == expectationSchemas().end() ? nullptr : &it->second;
}

namespace schemas {

// A missing minimum and a minimum of 0 differ: the first allows negative numbers, the second
// refuses them. There is no parameter for an upper bound, so limits such as "0 to 60" are told in
// the description.
nlohmann::json number(std::string d, std::optional<double> minimum) {
  nlohmann::json j = {{"type", "number"}};
  if (minimum) j["minimum"] = *minimum;
  return described(j, d);
}
nlohmann::json integer(std::string d, std::optional<double> minimum) {
  nlohmann::json j = {{"type", "integer"}};
  if (minimum) j["minimum"] = *minimum;
  return described(j, d);
}
// Refuses the empty text. Where an empty one is meaningful, the table writes the plain string type
// instead, as for the `text` expectation.
nlohmann::json text(std::string d) { return described({{"type", "string"}, {"minLength", 1}}, d); }
nlohmann::json boolean(std::string d) { return described({{"type", "boolean"}}, d); }
// Equal minItems and maxItems fix the length: [10, 20] passes, [10] and [10, 20, 30] do not.
nlohmann::json vec2(std::string d) {
  return described({{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}}, d);
}
nlohmann::json vec3(std::string d) {
  return described({{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}}, d);
}
// Produces the `enum` keyword, not JSON Schema's own `oneOf`; alternatives between whole schemas
// are made by either().
nlohmann::json oneOf(std::vector<std::string> names, std::string d) { return described({{"enum", std::move(names)}}, d); }
// To the schema a path is just a text that is not empty; whether the object exists cannot be told
// from it.
nlohmann::json path(std::string d) { return text(std::move(d)); }
// The keys are free and each value must match `value`. That suits maps whose keys are object paths
// or stored names.
nlohmann::json mapOf(nlohmann::json value, std::string d) {
  return described({{"type", "object"}, {"additionalProperties", std::move(value)}}, d);
}
// Sets no minimum length, so an empty list passes.
nlohmann::json listOf(nlohmann::json item, std::string d) {
  return described({{"type", "array"}, {"items", std::move(item)}}, d);
}
// An empty object is the schema that accepts anything; only the description is of use to the
// reader.
nlohmann::json anyValue(std::string d) { return described(nlohmann::json::object(), d); }
// Uses `anyOf`, so a value that matches several choices is still accepted.
nlohmann::json either(std::vector<nlohmann::json> choices, std::string d) { return described({{"anyOf", std::move(choices)}}, d); }


}  // namespace schemas

namespace {

using namespace schemas;

// A value within `within`, or {is: VALUE, within: D}.
nlohmann::json near(nlohmann::json value, const char* d) {
  // The same schema serves the bare value and `is`, so both [1, 2, 3] and {is: [1, 2, 3], within:
  // 0.5} pass for a vector. {within: 0.5} alone is refused, since `is` is required. described()
  // works on a copy, so the text set under `is` does not reach the bare form.
  return either({value, {{"type", "object"},
                         {"properties", {{"is", described(value, "the value expected")}, {"within", number("the tolerance", 0)}}},
                         {"required", {"is"}},
                         {"additionalProperties", false}}},
                d);
}

// The initializer is run for its effect: it fills both maps during static initialization, and the
// resulting bool is not read, hence maybe_unused. keyNames() and enemyStates() are called from
// here, so they must work before main() begins.
[[maybe_unused]] const bool kDescribed = [] {
  // The names are only told in the description; the schema accepts other buttons as well.
  const auto button = text("a virtual button: Use, Fire, Reload, Weapon are the ones the game reads");
  for (const char* b : {"hold", "release", "press"}) describeScenarioAction(b, button);
  // Some fifty names: an editor says so in a line rather than listing them all.
  nlohmann::json key = oneOf(keyNames(), "a key, down in that frame only");
  // Not a keyword of JSON Schema itself: a validator that does not know it passes over it, and the
  // enum still decides.
  key["errorMessage"] = "not a key name such as Escape, Tab or M (`dread check` names the nearest)";
  describeScenarioAction("key", key);
  // Two things are called value here: the step's own value is the axis name, and a key named
  // `value` beside it holds the number, as in {axis: Horizontal, value: 1}.
  describeScenarioAction("axis", text("an axis: Horizontal, Vertical, Mouse X, Mouse Y, Mouse ScrollWheel"),
                         {{"value", number("the axis's value")}});
  describeScenarioAction("click", vec2("a tap at [x, y], in pixels of the screen"));
  describeScenarioAction("pointer", vec2("the pointer to [x, y], in pixels of the screen"));
  describeScenarioAction("teleport", path(), {{"to", vec3("where it stands, [x, y, z]")}});
  // The minimum for `speed` is just above zero because `minimum` is inclusive: 0 would admit a
  // walk that never gets anywhere.
  describeScenarioAction("walk", path(),
                         {{"to", vec3("the point on the ground plane to walk to, [x, y, z] (y is ignored)")},
                          {"speed", number("units per second (default 3)", 0.001)},
                          {"mustArrive", boolean("false: it may stop short, blocked or replaced (default true)")}});
  describeScenarioAction("call", path(),
                         {{"op", text("Type.Operation, such as ButtonSettings.ButtonNextLevel")},
                          {"arg", anyValue("the operation's argument")}});
  // Object path, type and field are written as one text, and the new value goes in the key beside
  // it. It may be of any type, since it depends on the field.
  describeScenarioAction("set", text("PATH/Type.field"), {{"value", anyValue("the field's new value")}});
  describeScenarioAction("activate", path());
  describeScenarioAction("deactivate", path());
  // The defaults are told in the descriptions only; no `default` keyword is set.
  describeScenarioAction("damage", path(),
                         {{"amount", number("hit points")},
                          {"fromPlayer", boolean("the blow is the player's (default false)")},
                          {"explosion", boolean("the blow is an explosion's (default false)")},
                          {"from", vec3("where the blow comes from (default: the player's position)")},
                          {"attacker", path("the attacking object (default: the player's when fromPlayer)")}});
  // Zero is allowed, as the minimum is inclusive.
  describeScenarioAction("timeScale", number("the game's time scale", 0));
  // Only `object` is required. Unlike most maps in this table it does not forbid further keys.
  describeScenarioAction("snapshot", {{"type", "object"},
                                      {"properties", {{"object", path()}, {"texture", text("Type.field of the picture")},
                                                      {"file", text("the PNG's name")}}},
                                      {"required", {"object"}},
                                      {"description", "writes an object's picture to a PNG"}});
  // An answer, a list of answers, or a failure with its error and message.
  const auto answer = [](std::vector<std::string> words) {
    // `fail` must not be empty, while `message` uses the plain string type and may be.
    const nlohmann::json failure = {{"type", "object"},
                                    {"properties", {{"fail", text("the error")}, {"message", described({{"type", "string"}}, "the error's message")}}},
                                    {"required", {"fail"}},
                                    {"additionalProperties", false}};
    // One answer is a word from the list or a failure map: `fail` matches the enum, {fail:
    // timeout} matches the map.
    const nlohmann::json one = either({oneOf(words), failure});
    // So `load: ok` and `load: [ok, {fail: timeout}]` are both accepted, the second answering two
    // requests in turn.
    return either({one, listOf(one)}, "the answer, or a list of answers for the requests in turn");
  };
  // Each kind of request has its own closed set of words, so `skipped` is valid for `show` but not
  // for `interstitial`. An unknown kind is refused by additionalProperties.
  describeScenarioAction(
      "ads", {{"type", "object"},
              {"properties",
               {{"delay", number("seconds from a request to its report, 0 to 60", 0)},
                {"init", answer({"ok", "fail"})},
                {"load", answer({"ok", "fail"})},
                {"mediation", answer({"ok", "fail"})},
                {"show", answer({"completed", "skipped", "unknown", "clicked", "fail"})},
                {"interstitial", answer({"closed", "unavailable", "fail"})},
                {"rewarded", answer({"completed", "skipped", "unavailable", "fail"})}}},
              {"additionalProperties", false},
              {"description", "how the advertisement network answers from now on"}});

  // The two forms cannot be confused, as one is a list and the other a text: [100, 200] is a
  // point, Canvas/Button an object.
  const auto place = either({vec2("a screen point [x, y], in pixels"), path("a UI object: the middle of its rectangle")});
  // The phase is the step's value, and the place comes from the keys `point` or `object` beside
  // it, where `drag` takes its place as the value.
  describeScenarioAction("touch", oneOf({"down", "move", "up"}, "what the finger does"),
                         {{"point", vec2("a screen point [x, y], in pixels")},
                          {"object", path("a UI object: the middle of its rectangle on the screen")},
                          {"offset", vec2("[dx, dy] in pixels from the place")},
                          {"finger", integer("0 to 9 (default 0)", 0)}});
  // described() gets a copy of `place`, so the text for the start does not appear on `to`, which
  // shares the schema.
  describeScenarioAction("drag", described(place, "a finger pressed at a place, moved and lifted"),
                         {{"to", place}, {"over", number("seconds the drag takes", 0)}, {"finger", integer("0 to 9 (default 0)", 0)}});

  // The same as mapOf; the name says that the keys are object paths, which the schema itself does
  // not check.
  const auto paths = [](nlohmann::json v, const char* d) { return mapOf(std::move(v), d); };
  // A number exact (within 1e-4 relative), or a range.
  const auto amount = [](const char* d) {
    // Either bound may stand alone: {atLeast: 2} sets no upper limit, {atLeast: 2, atMost: 5} sets
    // both.
    return either({number(), {{"type", "object"},
                              {"properties", {{"atLeast", number("the least it may be")}, {"atMost", number("the most it may be")}}},
                              {"additionalProperties", false}}},
                  std::string(d) + ": a number, or {atLeast, atMost}");
  };
  // A map from enemy paths to the facts to check, with further keys refused. The inner form of
  // `destination` is told in its description only.
  describeExpectation("agent", paths({{"type", "object"},
                                      {"properties",
                                       {{"state", oneOf(enemyStates(), "what the enemy is doing")},
                                        {"sees", boolean("it saw its target at its last look")},
                                        {"hasPath", boolean("its agent has a destination it has not reached")},
                                        {"pathPending", boolean("its agent's path is being looked for")},
                                        {"partial", boolean("its agent's path ends short of the destination")},
                                        {"pathCorners", amount("corners of its agent's path")},
                                        {"pathLength", amount("length of its agent's path, in units")},
                                        {"remaining", amount("distance left along its agent's path, in units")},
                                        {"destination", {{"type", "object"},
                                                         {"description", "where its agent goes: {to: [x, y, z], atMost: D}"}}}}},
                                      {"additionalProperties", false}},
                                     "how each enemy stands: its controller and its navigation agent"));
  // Not keyed by path, unlike `agent`: the facts stand directly in the map.
  describeExpectation("player", {{"type", "object"},
                                 {"properties",
                                  {{"hitPoints", amount("hit points left")},
                                   {"dead", boolean("the player has died")},
                                   {"ammo", amount("rounds in the magazine")},
                                   {"reserve", amount("rounds carried besides the magazine")},
                                   {"reloading", boolean("a reload is under way")},
                                   {"weapon", amount("the weapon held: 0 the pistol, 1 the melee weapon")}}},
                                 {"additionalProperties", false},
                                 {"description", "how the player stands: hit points and ammunition"}});
  describeExpectation("scene", text("the scene that is loaded"));
  describeExpectation("active", paths(boolean(), "whether each object is active in the hierarchy"));
  describeExpectation("exists", paths(boolean(), "whether each object exists"));
  // The plain string type rather than text(), so that a Text can be expected to show nothing.
  describeExpectation("text", paths({{"type", "string"}}, "the text each Text shows"));
  describeExpectation("prefs", mapOf(anyValue(), "stored values by key"));
  // A list rather than a map, since an absent key has no value to compare.
  describeExpectation("noPrefs", listOf(text(), "keys that are not stored"));
  describeExpectation("timeScale", number("the game's time scale", 0));
  describeExpectation("volume", number("the listener's volume", 0));
  describeExpectation("field", mapOf(anyValue(), "PATH/Type.field (and deeper parts) to its value"));
  // text() refuses an empty string here and in noLog; as every line contains the empty string, it
  // would tell nothing.
  describeExpectation("log", text("a text the log lines since the previous check hold"));
  describeExpectation("noLog", text("a text no log line since the previous check holds"));
  // Zero is allowed, which is how a playtest says that a sound did not play.
  describeExpectation("sounds", mapOf(integer("how many", 0), "sound patterns to the number of events matching"));
  // `none` passes as an ordinary text, so the schema needs no separate form for it.
  describeExpectation("camera", text("the object of the camera rendering, or none"));
  describeExpectation("mainCamera", text("the object of the main camera, or none"));
  describeExpectation("position", paths(near(vec3(), "[x, y, z] in the world"), "where each object stands"));
  describeExpectation("localPosition", paths(near(vec3(), "[x, y, z] relative to the parent"), "positions in the parent"));
  describeExpectation("rotation", paths(near(vec3(), "Euler angles in degrees"), "each object's rotation"));
  // A single angle, so near() wraps a number here instead of a vector: 90 or {is: 90, within: 5}.
  describeExpectation("heading", paths(near(number(), "degrees about the vertical axis"), "each object's heading"));
  // `to` is a point or an object path and must be given; each bound is optional.
  describeExpectation("distance", paths({{"type", "object"},
                                         {"properties", {{"to", either({vec3(), path()}, "a point [x, y, z] or an object")},
                                                         {"atMost", number("the farthest it may be, in units")},
                                                         {"atLeast", number("the nearest it may be, in units")}}},
                                         {"required", {"to"}},
                                         {"additionalProperties", false}},
                                        "world distances"));
  // The three forms are told in the description, and the schema accepts any value.
  describeExpectation("velocity", paths(anyValue("[x, y, z], {is, within} or {direction, within, speed}"), "rigid bodies' velocity"));
  describeExpectation("material", paths({{"type", "object"}}, "the renderer's material properties"));
  describeExpectation("tag", paths(text(), "each object's tag"));
  describeExpectation("layer", paths(integer("0 to 31", 0), "each object's layer"));
  // A map within a map: {Player: {Animator: true}} expects the component, false expects its
  // absence.
  describeExpectation("has", paths(mapOf(boolean()), "PATH to {Type: whether the object bears that component}"));
  describeExpectation("count", mapOf(integer("how many", 0), "objects counted"));
  describeExpectation("writes", mapOf(integer("how many", 0), "store writes since the previous check, by key"));
  describeExpectation("static", mapOf(anyValue(), "Type.counter to its class-wide value"));
  describeExpectation("cursor", mapOf(boolean(), "visible, locked: the cursor's state"));
  // Shared by `alpha` and each channel of `color`; both ends, 0 and 1, are allowed.
  const nlohmann::json unit = {{"type", "number"}, {"minimum", 0}, {"maximum", 1}};
  // The `anyOf` at the end asks for `alpha` or `color`, and both together pass too. `color` takes
  // one to four channels, so [1, 0, 0] leaves the alpha open.
  const nlohmann::json pixel = {
      {"type", "object"},
      {"properties",
       {{"object", path()},
        {"texture", text("Type.field of the picture, such as ManageMap.tmpTexture")},
        {"at", vec2("the pixel [x, y] of the picture")},
        {"alpha", described(unit, "its alpha, 0..1 (within 0.01)")},
        {"color", described({{"type", "array"}, {"items", unit}, {"minItems", 1}, {"maxItems", 4}},
                            "its colour [r, g, b, a], each 0..1 (within 0.01)")},
        {"shown", boolean("read what displays show instead of the readable copy (default false)")}}},
      {"required", {"object", "texture", "at"}},
      {"anyOf", {{{"required", {"alpha"}}}, {{"required", {"color"}}}}},
      {"additionalProperties", false}};
  // A single pixel is a map and several are a list, so the two forms do not overlap.
  describeExpectation("pixel", either({pixel, listOf(pixel)}, "a pixel of a picture {object, texture, at, alpha or color}, or a list of them"));
  describeExpectation("ads", listOf({{"type", "object"}}, "advertisement events since the previous check, in order"));
  return true;
}();

}  // namespace

}  // namespace dread
