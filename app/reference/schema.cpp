#include "app/reference/reference.hpp"
#include "host/core/codec.hpp"

#include <memory>
#include <ostream>
#include <set>

#include "playtest/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"

namespace dread {

namespace {

using nlohmann::json;

const char* kDraft = "http://json-schema.org/draft-07/schema#";

json vector3(const char* what) {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}, {"description", what}};
}

// A text as scene files read it: a YAML 1.1 reader takes `N` or `12` for other types.
json scalar(const char* what) { return {{"type", {"string", "number", "boolean"}}, {"description", what}}; }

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
      if (f.namesScene && !p.contains("description")) p["description"] = "the name of a scene of the build manifest";
      if (fresh) p["default"] = fieldDefault(f, t->self(*fresh));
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
        {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}},
        {"active", {{"type", "boolean"}}},
        {"position", vector3("[x, y, z] relative to the parent")},
        {"rotation", vector3("Euler angles [x, y, z] in degrees")},
        {"scale", vector3("[x, y, z]")},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}}}},
      {"required", {"name"}},
      {"additionalProperties", false}};
  const json objects = {{"anyOf", {{{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}, {{"type", "null"}}}}};
  return {{"$schema", kDraft},
          {"title", "dread scene file"},
          {"type", "object"},
          {"properties",
           {{"objects", objects},
            {"templates", {{"anyOf", objects["anyOf"]}, {"description", "objects copied at run time, not in the scene"}}}}},
          {"additionalProperties", false},
          {"definitions", defs}};
}

json playtestSchema() {
  json checks = json::object();
  for (const auto& name : expectationNames()) checks[name] = json::object();
  json step = {{"type", "object"},
               {"properties", {{"at", {{"type", "number"}, {"minimum", 0}, {"description", "seconds of game time"}}}}},
               {"required", {"at"}},
               {"additionalProperties", false}};
  std::set<std::string> extra;
  for (const auto& name : scenarioActionNames()) {
    step["properties"][name] = json::object();
    if (const ScenarioAction* a = findScenarioAction(name); a && a->keys)
      extra.insert(a->keys->begin(), a->keys->end());
  }
  for (const auto& k : extra)
    if (!step["properties"].contains(k)) step["properties"][k] = json::object();
  step["properties"]["expect"] = {{"type", "object"}, {"properties", checks}, {"additionalProperties", false}};
  return {{"$schema", kDraft},
          {"title", "dread playtest"},
          {"type", "object"},
          {"properties",
           {{"start", {{"type", "string"}, {"description", "the scene to load first"}}},
            {"content", {{"type", "string"}, {"description", "folder holding build.yaml, relative to this file"}}},
            {"frameTime", {{"type", "number"}}},
            {"fixedTime", {{"type", "number"}}},
            {"seed", {{"type", "integer"}}},
            {"platform", {{"type", "string"}}},
            {"touch", {{"type", "boolean"}}},
            {"screen", {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}}},
            {"safeArea", {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 4}, {"maxItems", 4}}},
            {"prefs", {{"type", "object"}}},
            {"mediationConsent",
             {{"type", "boolean"}, {"description", "the ad mediation layer holds consent from an earlier run (default false)"}}},
            {"until", {{"type", "number"}}},
            {"description", {{"type", "string"}}},
            {"name", {{"type", "string"}}},
            {"steps", {{"type", "array"}, {"items", step}}}}},
          {"required", {"start"}},
          {"additionalProperties", false}};
}

}  // namespace

int printSchema(const std::string& kind, std::ostream& out, std::ostream& err) {
  if (kind.empty() || kind == "scene") out << sceneSchema().dump(2) << "\n";
  else if (kind == "playtest") out << playtestSchema().dump(2) << "\n";
  else {
    err << "dread schema: error: " << unknownName("schema", kind, {"scene", "playtest"}, "schemas") << "\n";
    return 2;
  }
  return 0;
}

}  // namespace dread
