#include "app/reference/reference.hpp"
#include "host/core/codec.hpp"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"

namespace dread {
namespace {

constexpr std::pair<Hook, const char*> kHookNames[] = {
    {kHookAwake, "awake"},
    {kHookOnEnable, "onEnable"},
    {kHookStart, "start"},
    {kHookFixedUpdate, "fixedUpdate"},
    {kHookUpdate, "update"},
    {kHookLateUpdate, "lateUpdate"},
    {kHookOnDisable, "onDisable"},
    {kHookOnDestroy, "onDestroy"},
    {kHookTriggerEnter, "onTriggerEnter"},
    {kHookTriggerStay, "onTriggerStay"},
    {kHookTriggerExit, "onTriggerExit"},
};

std::string hookList(const TypeInfo& t) {
  std::string s;
  for (auto& [h, name] : kHookNames)
    if (t.has(h)) s += (s.empty() ? "" : ", ") + std::string(name);
  return s.empty() ? "none" : s;
}

// Numbers as a designer writes them: 0.1, not 0.10000000149011612.
std::string valueText(const nlohmann::json& v) {
  if (v.is_null()) return "none";
  if (v.is_number_float()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v.get<double>());
    return buf;
  }
  if (v.is_string()) return v.get<std::string>().empty() ? "\"\"" : v.get<std::string>();
  if (v.is_array()) {
    if (v.empty()) return "[]";
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + valueText(v[i]);
    return s + "]";
  }
  if (v.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto& [k, x] : v.items()) {
      s += (first ? "" : ", ") + k + ": " + valueText(x);
      first = false;
    }
    return s + "}";
  }
  return v.dump();
}

// The schema's alternatives without the null one (an absent reference, list...).
const nlohmann::json& nonNull(const nlohmann::json& s) {
  if (s.is_object() && s.contains("anyOf") && s["anyOf"].size() == 2 && s["anyOf"][1] == nlohmann::json{{"type", "null"}})
    return s["anyOf"][0];
  return s;
}

std::string typeText(const std::string& label, const nlohmann::json& schema) {
  const nlohmann::json& s = nonNull(schema);
  if (!s.is_object()) return label;
  if (s.contains("enum") && s["enum"].is_array()) {
    std::string names;
    for (auto& n : s["enum"]) names += (names.empty() ? "" : ", ") + n.get<std::string>();
    return label + ", one of " + names;
  }
  if (s.contains("anyOf") && !s["anyOf"].empty() && s["anyOf"][0].contains("enum")) {
    std::string names;
    for (auto& n : s["anyOf"][0]["enum"]) names += (names.empty() ? "" : ", ") + n.get<std::string>();
    return "one of " + names;
  }
  auto record = [](const nlohmann::json& r) {
    std::string names;
    for (auto& [k, v] : r["properties"].items()) names += (names.empty() ? "" : ", ") + k;
    return "{" + names + "}";
  };
  if (s.value("type", nlohmann::json()) == "object" && s.contains("properties")) return "map " + record(s);
  if (s.value("type", nlohmann::json()) == "array" && s.contains("items") && label == "list") {
    const nlohmann::json& item = nonNull(s["items"]);
    if (item.is_object() && item.value("type", nlohmann::json()) == "object" && item.contains("properties")) return "list of " + record(item);
    return "list";
  }
  return label;
}

// Paths of registering files relative to the checkout: the part below the
// folder every registration shares.
std::string commonFolder(const std::vector<const TypeInfo*>& types) {
  std::string prefix;
  bool first = true;
  for (const TypeInfo* t : types) {
    if (t->source.empty()) continue;
    if (first) {
      prefix = t->source;
      first = false;
      continue;
    }
    size_t n = 0;
    while (n < prefix.size() && n < t->source.size() && prefix[n] == t->source[n]) ++n;
    prefix.resize(n);
  }
  size_t slash = prefix.rfind('/');
  return slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
}

std::string sourceOf(const TypeInfo& t, const std::string& root) {
  if (!root.empty() && t.source.rfind(root, 0) == 0) return t.source.substr(root.size());
  return t.source;
}

bool isTestDouble(const TypeInfo& t, const std::string& root) { return sourceOf(t, root).rfind("host/testing/", 0) == 0; }

struct FieldRow {
  std::string name, type, def;
  bool settable;
  std::string help;      // what it is for, with "required" in front when it is
};

std::string helpText(const FieldNotes& n) {
  std::string s;
  if (n.required) s = n.requiredWhen ? std::string("required when ") + n.requiredWhen : "required";
  if (n.help) s += (s.empty() ? "" : "; ") + std::string(n.help);
  return s;
}

std::vector<FieldRow> rows(const TypeInfo& t) {
  // Defaults are read from a fresh component, as a scene gets it before its fields.
  std::unique_ptr<Behaviour> fresh = t.create ? t.create() : nullptr;
  std::vector<FieldRow> out;
  for (auto& f : t.fields.fields) {
    std::string def = "?";
    if (fresh) def = valueText(fieldDefault(f, t.self(*fresh)));
    out.push_back({f.name, typeText(f.label(), fieldSchema(f)), def, f.settable, helpText(f.notes)});
  }
  return out;
}

std::string opText(const OpInfo& o) { return o.arg == ArgKind::None ? "no argument" : argKindName(o.arg); }

void plainType(const TypeInfo& t, const std::string& root, std::ostream& out) {
  out << t.name << ": " << (t.description.empty() ? "(no description yet)" : t.description) << "\n";
  if (!t.source.empty()) out << "  registered in " << sourceOf(t, root) << "\n";
  auto fs = rows(t);
  size_t nameW = 4, typeW = 4;
  for (auto& r : fs) {
    nameW = std::max(nameW, r.name.size());
    typeW = std::max(typeW, r.type.size());
  }
  typeW = std::min<size_t>(typeW, 40);  // a long list of values (keys) pushes its own row only
  for (bool settable : {true, false}) {
    bool any = false;
    for (auto& r : fs) any = any || r.settable == settable;
    if (!any) continue;
    out << (settable ? "  fields (set in scenes):\n" : "  state (kept by the component, read by playtest checks):\n");
    for (auto& r : fs)
      if (r.settable == settable)
        out << "    " << std::left << std::setw(static_cast<int>(nameW)) << r.name << "  " << std::setw(static_cast<int>(typeW))
            << r.type << "  default " << r.def << (r.help.empty() ? "" : "  -- " + r.help) << "\n";
  }
  if (fs.empty()) out << "  fields: none\n";
  if (t.ops.empty()) {
    out << "  operations: none\n";
  } else {
    out << "  operations:\n";
    for (auto& o : t.ops) out << "    " << o.name << " (" << opText(o) << ")\n";
  }
  out << "  hooks: " << hookList(t) << "\n";
}

std::string cell(std::string s) {
  std::string o;
  for (char c : s) o += c == '|' ? std::string("\\|") : std::string(1, c);
  return o;
}

void markdownType(const TypeInfo& t, const std::string& root, std::ostream& out) {
  out << "### " << t.name << "\n\n";
  out << (t.description.empty() ? "*No description yet.*" : t.description) << "\n\n";
  if (!t.source.empty()) out << "Registered in `" << sourceOf(t, root) << "`.\n\n";
  auto fs = rows(t);
  if (fs.empty()) {
    out << "Fields: none.\n\n";
  } else {
    out << "| Field | Type | Default | Scenes set it | What it is for |\n|---|---|---|---|---|\n";
    for (auto& r : fs)
      out << "| `" << r.name << "` | " << cell(r.type) << " | `" << cell(r.def) << "` | "
          << (r.settable ? "yes" : "no: state") << " | " << cell(r.help) << " |\n";
    out << "\n";
  }
  if (t.ops.empty()) {
    out << "Operations: none.\n\n";
  } else {
    out << "Operations:";
    bool first = true;
    for (auto& o : t.ops) {
      out << (first ? " " : ", ") << "`" << o.name << "` (" << opText(o) << ")";
      first = false;
    }
    out << ".\n\n";
  }
  out << "Hooks: " << hookList(t) << ".\n\n";
}

void markdown(const std::vector<const TypeInfo*>& types, const std::string& root, std::ostream& out) {
  out << "# Component reference\n\n"
         "<!-- Generated by `dread describe --markdown > docs/components.md`; do not edit by hand. -->\n\n"
         "Every component type a scene file can name, from the registry of the game. **Fields** are\n"
         "set in scene files; **state** is kept by the component itself and only read by playtest\n"
         "checks. **Operations** are what listeners (`Path/Type.Operation`), buttons, animation\n"
         "events and playtest `call` steps invoke. **Hooks** are the frame calls the component\n"
         "reacts to. The scene file format is described in host/README.md.\n\n";
  for (bool doubles : {false, true}) {
    out << (doubles ? "## Test doubles\n\nRegistered by the command for test scenes (tests/content); not part of the game.\n\n"
                    : "## Components\n\n");
    for (const TypeInfo* t : types)
      if (isTestDouble(*t, root) == doubles) markdownType(*t, root, out);
  }
}

}  // namespace

nlohmann::json fieldDefault(const FieldInfo& f, const void* fresh) {
  nlohmann::json v = fieldJson(f, fresh);
  // Rotations are kept as quaternions and written as Euler angles.
  if (std::string_view(f.label()) == "[x, y, z] degrees" && v == nlohmann::json{1.0, 0.0, 0.0, 0.0}) v = {0, 0, 0};
  return v;
}

int describeTypes(const std::string& type, bool md, std::ostream& out, std::ostream& err) {
  std::vector<const TypeInfo*> types = Registry::get().all();
  const std::string root = commonFolder(types);
  if (!type.empty()) {
    const TypeInfo* t = Registry::get().find(type);
    if (!t) {
      err << "dread describe: error: " << unknownName("component type", type, Registry::get().names())
          << " (`dread describe` lists every type)\n";
      return 2;
    }
    types = {t};
  }
  if (md) {
    if (types.size() == 1 && !type.empty())
      markdownType(*types[0], root, out);
    else
      markdown(types, root, out);
    return 0;
  }
  bool first = true;
  for (const TypeInfo* t : types) {
    if (!first) out << "\n";
    first = false;
    plainType(*t, root, out);
  }
  return 0;
}

}  // namespace dread
