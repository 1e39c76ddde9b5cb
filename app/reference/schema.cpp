#include "app/reference/reference.hpp"
#include "host/core/codec.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "playtest/scenario.hpp"
#include "playtest/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"

namespace dread {

namespace {

using nlohmann::json;

const char* kDraft = "http://json-schema.org/draft-07/schema#";

// The equal bounds fix the length: [0, 1] and [0, 1, 2, 3] both fail.
json vector3(const char* what) {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}, {"description", what}};
}

// A text as scene files read it: a YAML 1.1 reader takes `N` or `12` for other types.
json scalar(const char* what) { return {{"type", {"string", "number", "boolean"}}, {"description", what}}; }

// A value as a designer writes it: a float member's 0.1 as 0.1, not 0.10000000149011612
// (the shortest decimal that reads back as the same float).
json asWritten(json v) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    for (int digits = 1; digits <= 17; ++digits) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.*g", digits, d);
      const double back = std::strtod(buf, nullptr);
      if (static_cast<float>(back) == static_cast<float>(d)) return back;
    }
    return v;
  }
  if (v.is_array() || v.is_object())
    for (auto& x : v) x = asWritten(x);
  return v;
}

// The schema itself, or its first alternative when the other is null (an absent list or record).
json& nonNullPart(json& s) {
  if (s.is_object() && s.contains("anyOf") && s["anyOf"].size() == 2 && s["anyOf"][1] == json{{"type", "null"}})
    return s["anyOf"][0];
  return s;
}

// Defaults inside lists of records (clips, moves, map markers): each field of an
// entry says what a new entry starts with. `value` is the field's value in a fresh component.
void entryDefaults(json& schema, const FieldCodec& codec, const void* value) {
  const std::string_view label = codec.label;
  json& s = nonNullPart(schema);
  if (label == "list") {
    const auto& list = *static_cast<const ListShape*>(codec.shape);
    if (!list.ops || !s.contains("items")) return;
    void* copy = list.ops->copy(value);
    list.clear(copy);
    entryDefaults(s["items"], *list.item, list.grow(copy));
    list.ops->destroy(copy);
  } else if (label == "map of fields" && s.contains("properties")) {
    for (const FieldInfo& f : static_cast<const RecordShape*>(codec.shape)->fields().fields) {
      if (!f.settable || !s["properties"].contains(f.name)) continue;
      json& p = s["properties"][f.name];
      p["default"] = asWritten(fieldDefault(f, value));
      entryDefaults(p, *f.codec, f.address(value));
    }
  }
}

// One component entry: `Type: {fields}`, `Type: ~` or the bare `Type`.
json componentSchemas(json& defs) {
  json names = json::array();
  json props = json::object();
  for (const TypeInfo* t : Registry::get().all()) {
    json fields = fieldsSchema(t->fields);
    fields["properties"]["enabled"] = {
        {"type", "boolean"}, {"default", true}, {"description", "whether the component starts enabled"}};
    // Defaults as a fresh component has them, before a scene sets its fields.
    std::unique_ptr<Behaviour> fresh = t->create ? t->create() : nullptr;
    for (auto& f : t->fields.fields) {
      if (!f.settable) continue;
      json& p = fields["properties"][f.name];
      if (f.namesScene) p["description"] = p.value("description", std::string("a scene")) + ", by its name in the build manifest";
      if (!fresh) continue;
      p["default"] = asWritten(fieldDefault(f, t->self(*fresh)));
      entryDefaults(p, *f.codec, f.address(t->self(*fresh)));
    }
    json def = {{"anyOf", {fields, {{"type", "null"}}}}};
    if (!t->description.empty()) def["description"] = t->description;
    defs[t->name] = def;
    names.push_back(t->name);
    props[t->name] = {{"$ref", "#/definitions/" + t->name}};
  }
  // One schema for both forms, each keyword applying to its own type: a bare name
  // must match the pattern, a map must have one known type as its key. Two
  // alternatives (an enum of names beside the map) would make an editor merge the
  // two completions into `Light: Light` and answer a misspelt key with the list of
  // every name; a pattern is not offered as a completion, and the map's keys are.
  std::string pattern = "^(";
  for (size_t i = 0; i < names.size(); ++i) pattern += (i ? "|" : "") + names[i].get<std::string>();
  pattern += ")$";
  return {{"type", {"string", "object"}},
          {"pattern", pattern},
          {"patternErrorMessage", "not a component type (`dread describe` lists them; `dread check` names the nearest)"},
          {"properties", props},
          {"additionalProperties", false},
          {"minProperties", 1},
          {"maxProperties", 1},
          {"description", "a component: `Type: {field: value}`, or the bare `Type` with its default fields"}};
}

json sceneSchema() {
  json defs = json::object();
  defs["component"] = componentSchemas(defs);
  defs["object"] = {
      {"type", "object"},
      {"properties",
       {{"name", scalar("unique among its siblings; paths are names joined by '/'")},
        {"tag", scalar("what behaviours search for (\"Player\", \"Fuse\", ...)")},
        {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}, {"default", 0}, {"description", "0 to 31: which rays and volumes meet the object (layer masks)"}}},
        {"active", {{"type", "boolean"}, {"default", true}, {"description", "whether the object starts switched on"}}},
        {"position", vector3("[x, y, z] relative to the parent")},
        {"rotation", vector3("Euler angles [x, y, z] in degrees")},
        {"scale", vector3("size factors [x, y, z] relative to the parent")},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}, {"description", "the behaviours on the object, in the order they run"}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}, {"description", "objects placed relative to this one"}}}}},
      {"required", {"name"}},
      {"additionalProperties", false}};
  const json objects = {{"anyOf", {{{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}, {{"type", "null"}}}}};
  return {{"$schema", kDraft},
          {"title", "dread scene file"},
          {"type", "object"},
          {"properties",
           {{"objects", {{"anyOf", objects["anyOf"]}, {"description", "the objects of the scene, as it loads"}}},
            {"templates", {{"anyOf", objects["anyOf"]}, {"description", "objects copied at run time, not in the scene"}}}}},
          {"additionalProperties", false},
          {"definitions", defs}};
}

json playtestSchema() {
  const Scenario defaults;  // what a playtest that leaves a key out gets
  json checks = json::object();
  for (const auto& name : expectationNames()) {
    const json* known = expectationSchema(name);
    checks[name] = known ? *known : json::object();
  }
  json step = {{"type", "object"},
               {"properties", {{"at", {{"type", "number"}, {"minimum", 0}, {"description", "seconds of game time"}}}}},
               {"required", {"at"}},
               {"additionalProperties", false}};
  std::set<std::string> extra;
  // A key beside the action ("to", "speed") takes the type its step gives it: where several steps share a
  // key with different types ("value"), each step's type holds when that step's action is there. Its
  // line on hover says what it is to each step that says so.
  struct Shared {
    json type;
    bool same = true;
    std::vector<std::pair<std::string, std::string>> said;  // step, description
  };
  std::map<std::string, Shared> keys;
  json each = json::array();
  for (const auto& name : scenarioActionNames()) {
    const json* known = scenarioActionSchema(name);
    step["properties"][name] = known ? (*known)["value"] : json::object();
    if (known && !(*known)["keys"].empty()) {
      each.push_back({{"if", {{"required", {name}}}}, {"then", {{"properties", (*known)["keys"]}}}});
      for (auto& [k, v] : (*known)["keys"].items()) {
        json bare = v;
        const std::string d = bare.value("description", "");
        bare.erase("description");
        auto [it, first] = keys.try_emplace(k, Shared{bare, true, {}});
        if (!first && it->second.type != bare) it->second.same = false;
        if (!d.empty()) it->second.said.emplace_back(name, d);
      }
    }
    if (const ScenarioAction* a = findScenarioAction(name); a && a->keys) {
      extra.insert(a->keys->begin(), a->keys->end());
      // A step that does not describe its keys leaves them open to every type.
      if (!known || (*known)["keys"].empty())
        for (auto& k : *a->keys) keys[k].same = false;
    }
  }
  for (const auto& k : extra) {
    if (step["properties"].contains(k)) continue;
    json p = json::object();
    if (auto it = keys.find(k); it != keys.end()) {
      const Shared& sh = it->second;
      if (sh.same) p = sh.type;
      bool alike = true;
      for (const auto& [_, d] : sh.said) alike = alike && d == sh.said.front().second;
      std::string line = alike && !sh.said.empty() ? sh.said.front().second : "";
      if (!alike)
        for (const auto& [who, d] : sh.said) line += (line.empty() ? "" : "; ") + who + ": " + d;
      if (!line.empty()) p["description"] = line;
    }
    step["properties"][k] = p;
  }
  if (!each.empty()) step["allOf"] = each;
  step["properties"]["expect"] = {{"type", "object"},
                                 {"properties", checks},
                                 {"additionalProperties", false},
                                 {"description", "what must hold at this time: check to what it expects"}};
  return {{"$schema", kDraft},
          {"title", "dread playtest"},
          {"type", "object"},
          {"properties",
           {{"start", {{"type", "string"}, {"description", "the scene to load first"}}},
            {"content", {{"type", "string"}, {"description", "folder holding build.yaml, relative to this file"}}},
            {"frameTime", {{"type", "number"}, {"minimum", 0.0001}, {"maximum", 1}, {"default", defaults.frameTime}, {"description", "unscaled seconds per frame"}}},
            {"fixedTime", {{"type", "number"}, {"minimum", 0.0001}, {"maximum", 1}, {"default", asWritten(defaults.fixedTime)}, {"description", "seconds per physics step"}}},
            {"seed", {{"type", "integer"}, {"minimum", 0}, {"default", defaults.seed}, {"description", "seed of the run's random generator"}}},
            {"platform", {{"enum", playtestPlatforms()}, {"default", defaults.platform}, {"description", "the platform the run plays as"}}},
            {"touch", {{"type", "boolean"}, {"default", defaults.touch}, {"description", "the run plays on a touch screen"}}},
            {"screen", {{"type", "array"}, {"items", {{"type", "number"}, {"minimum", 1}, {"maximum", 16384}}}, {"minItems", 2}, {"maxItems", 2}, {"description", "the screen [width, height], in pixels"}}},
            {"safeArea", {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 4}, {"maxItems", 4}, {"description", "the insets of the screen's safe area [left, bottom, right, top], in pixels"}}},
            {"prefs", {{"type", "object"}, {"description", "the store before the run: key to value"}}},
            {"mediationConsent",
             {{"type", "boolean"}, {"default", defaults.mediationConsent}, {"description", "the ad mediation layer holds consent from an earlier run"}}},
            {"until", {{"type", "number"}, {"description", "seconds of game time the run lasts"}}},
            {"description", {{"type", "string"}, {"description", "what the playtest shows, in words"}}},
            {"name", {{"type", "string"}, {"description", "the playtest's name in reports"}}},
            {"steps", {{"type", "array"}, {"items", step}, {"description", "what the player does and what is expected, in time order"}}}}},
          {"required", {"start"}},
          {"additionalProperties", false}};
}

}  // namespace

int printSchema(const std::string& kind, std::ostream& out, std::ostream& err) {
  if (kind.empty() || kind == "scene") out << sceneSchema().dump(2) << "\n";
  else if (kind == "playtest") out << playtestSchema().dump(2) << "\n";
  else {
    // Nothing has gone to `out` on this path, so redirected output stays empty.
    err << "dread schema: error: " << unknownName("schema", kind, {"scene", "playtest"}, "schemas") << "\n";
    return 2;
  }
  return 0;
}

}  // namespace dread
