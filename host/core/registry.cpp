#include "host/core/registry.hpp"

#include "host/core/nearest.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include <glm/gtx/euler_angles.hpp>


namespace dread {

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::String: return "a text argument";
    case ArgKind::Float: return "a number argument";
    case ArgKind::Bool: return "a true/false argument";
    case ArgKind::Int: return "an integer argument";
    case ArgKind::Object: return "an object argument";
  }
  return "?";
}

const FieldInfo* FieldSet::find(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

std::vector<std::string> FieldSet::settableNames() const {
  std::vector<std::string> v;
  for (auto& f : fields)
    if (f.settable) v.push_back(f.name);
  return v;
}

std::vector<std::string> FieldSet::allNames() const {
  std::vector<std::string> v;
  for (auto& f : fields) v.push_back(f.name);
  return v;
}

std::string FieldSet::names() const {
  std::string s;
  for (auto& f : fields)
    if (f.settable) s += (s.empty() ? "" : ", ") + f.name;
  return s.empty() ? "none" : s;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}
const OpInfo* TypeInfo::op(std::string_view n, ArgKind k) const {
  for (auto& o : ops)
    if (o.name == n && o.arg == k) return &o;
  return nullptr;
}
std::vector<std::string> TypeInfo::opList() const {
  std::vector<std::string> v;
  for (auto& o : ops)
    if (std::find(v.begin(), v.end(), o.name) == v.end()) v.push_back(o.name);
  return v;
}
std::string TypeInfo::opNames() const {
  std::string s;
  for (auto& o : ops) s += (s.empty() ? "" : ", ") + o.name;
  return s.empty() ? "none" : s;
}

Registry& Registry::get() {
  static Registry r;
  return r;
}

TypeInfo& Registry::add(TypeInfo t) {
  auto owned = std::make_unique<TypeInfo>(std::move(t));
  TypeInfo& ref = *owned;
  byType_[ref.cpp] = &ref;
  byName_[ref.name] = std::move(owned);
  return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& Registry::forObject(const Behaviour& b) {
  std::type_index t = typeid(b);
  if (const TypeInfo* ti = find(t)) return *ti;
  // Unregistered classes (made in code, such as test doubles) get every hook.
  auto& g = generic_[t];
  if (!g) {
    g = std::make_unique<TypeInfo>();
    g->name = t.name();
    g->cpp = t;
  }
  return *g;
}

bool Registry::describe(const TypeInfo& t, std::string text) {
  auto it = byName_.find(t.name);
  if (it != byName_.end()) it->second->description = std::move(text);
  return true;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> v;
  for (auto& [n, t] : byName_) v.push_back(n);
  return v;
}

std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> v;
  for (auto& [n, t] : byName_) v.push_back(t.get());
  return v;
}

void Registry::stampFields(Behaviour& b) {
  for (auto& f : b.type().fields.fields)
    if (f.stamp) f.stamp(b.type().self(b), f.name.c_str());
}

// ---- codecs -------------------------------------------------------------------

void LoadContext::error(const yaml::Node& at, const std::string& msg) const {
  ++errors;
  if (onError) onError(at.Mark(), msg);
}

GameObject* LoadContext::object(const yaml::Node& at, const std::string& path) const {
  if (path == ".") return self;
  GameObject* o = findObject ? findObject(path) : nullptr;
  if (!o) error(at, where() + ": no object at path '" + path + "'" + (knownPaths ? didYouMean(path, knownPaths()) : ""));
  return o;
}

std::string describeNode(const yaml::Node& n) {
  if (!n.IsDefined() || n.IsNull()) return "nothing";
  if (n.IsSequence()) return "a list";
  if (n.IsMap()) return "a map";
  return "'" + n.Scalar() + "'";
}

std::string componentLabel(std::type_index t) {
  if (const TypeInfo* ti = Registry::get().find(t)) return ti->name;
  return "component of the required type";
}

namespace {
template <class T>
bool scalarAs(const yaml::Node& n, T& out) {
  return n.IsScalar() && n.read(out);
}
bool floats(const yaml::Node& n, float* out, size_t count) {
  if (!n.IsSequence() || n.size() != count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!scalarAs(n[i], out[i])) return false;
  return true;
}
}  // namespace

void Codec<int32_t>::parse(int32_t& out, const yaml::Node& n, LoadContext& ctx) {
  if (!scalarAs(n, out)) ctx.error(n, ctx.where() + " expects an integer, got " + describeNode(n));
}
void Codec<float>::parse(float& out, const yaml::Node& n, LoadContext& ctx) {
  if (!scalarAs(n, out) || !std::isfinite(out)) ctx.error(n, ctx.where() + " expects a number, got " + describeNode(n));
}
void Codec<bool>::parse(bool& out, const yaml::Node& n, LoadContext& ctx) {
  if (!scalarAs(n, out)) ctx.error(n, ctx.where() + " expects true or false, got " + describeNode(n));
}
void Codec<std::string>::parse(std::string& out, const yaml::Node& n, LoadContext& ctx) {
  if (n.IsNull()) {
    out.clear();
    return;
  }
  if (!n.IsScalar()) {
    ctx.error(n, ctx.where() + " expects a text, got " + describeNode(n));
    return;
  }
  out = n.Scalar();
}
void Codec<glm::vec2>::parse(glm::vec2& out, const yaml::Node& n, LoadContext& ctx) {
  float v[2];
  if (!floats(n, v, 2)) return ctx.error(n, ctx.where() + " expects [x, y], got " + describeNode(n));
  out = {v[0], v[1]};
}
void Codec<glm::vec3>::parse(glm::vec3& out, const yaml::Node& n, LoadContext& ctx) {
  float v[3];
  if (!floats(n, v, 3)) return ctx.error(n, ctx.where() + " expects [x, y, z], got " + describeNode(n));
  out = {v[0], v[1], v[2]};
}
void Codec<glm::vec4>::parse(glm::vec4& out, const yaml::Node& n, LoadContext& ctx) {
  float v[4] = {0, 0, 0, 1};
  if (!(floats(n, v, 4) || floats(n, v, 3)))
    return ctx.error(n, ctx.where() + " expects a colour [r, g, b] or [r, g, b, a], got " + describeNode(n));
  out = {v[0], v[1], v[2], v[3]};
}

glm::quat eulerDegrees(glm::vec3 e) {
  // Applied about z, then x, then y, as hand-written level rotations expect.
  glm::vec3 r = glm::radians(e);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void Codec<glm::quat>::parse(glm::quat& out, const yaml::Node& n, LoadContext& ctx) {
  float v[3];
  if (!floats(n, v, 3)) return ctx.error(n, ctx.where() + " expects Euler angles [x, y, z] in degrees, got " + describeNode(n));
  out = eulerDegrees({v[0], v[1], v[2]});
}
nlohmann::json Codec<glm::quat>::json(const glm::quat& q) { return {q.w, q.x, q.y, q.z}; }

GameObject* parseObjectRef(const yaml::Node& n, LoadContext& ctx) {
  if (!n.IsDefined() || n.IsNull()) return nullptr;
  if (!n.IsScalar()) {
    ctx.error(n, ctx.where() + " expects an object path, got " + describeNode(n));
    return nullptr;
  }
  return ctx.object(n, n.Scalar());
}

nlohmann::json objectJson(const GameObject* o) {
  if (!o) return nullptr;
  return o->path();
}

void Codec<Prefab>::parse(Prefab& out, const yaml::Node& n, LoadContext& ctx) {
  out.root.reset();
  if (n.IsNull()) return;
  if (!n.IsScalar()) return ctx.error(n, ctx.where() + " expects a template name, got " + describeNode(n));
  if (GameObject* t = ctx.findTemplate ? ctx.findTemplate(n.Scalar()) : nullptr) {
    out.root.set(t);
    return;
  }
  if (GameObject* o = ctx.findObject ? ctx.findObject(n.Scalar()) : nullptr) {
    out.root.set(o);
    return;
  }
  ctx.error(n, ctx.where() + ": no template or object named '" + n.Scalar() + "'");
}
nlohmann::json Codec<Prefab>::json(const Prefab& p) {
  const GameObject* o = p.root.get();
  if (!o) return nullptr;
  return o->isTemplate() ? o->name() : o->path();
}

bool parseListener(Listener& out, const yaml::Node& n, LoadContext& ctx, bool allowDynamicFloat) {
  yaml::Node callNode;
  yaml::Node argNode;
  if (!n.IsMap()) callNode = n;
  if (n.IsMap()) {
    callNode = n["call"];
    argNode = n["arg"];
    for (auto kv : n) {
      auto key = kv.first.Scalar();
      if (key != "call" && key != "arg") ctx.error(kv.first, ctx.where() + ": a listener has 'call' and 'arg', not '" + key + "'");
    }
  }
  if (!callNode.IsDefined() || !callNode.IsScalar()) {
    ctx.error(n, ctx.where() + " expects a listener \"Path/Type.Operation\", got " + describeNode(n));
    return false;
  }
  const std::string text = callNode.Scalar();
  size_t slash = text.rfind('/');
  std::string path = slash == std::string::npos ? "." : text.substr(0, slash);
  std::string rest = slash == std::string::npos ? text : text.substr(slash + 1);
  size_t dot = rest.find('.');
  if (dot == std::string::npos) {
    ctx.error(callNode, ctx.where() + ": listener '" + text + "' is not of the form Path/Type.Operation");
    return false;
  }
  std::string typeName = rest.substr(0, dot), opName = rest.substr(dot + 1);
  GameObject* o = ctx.object(callNode, path);
  if (!o) return false;
  const TypeInfo* t = Registry::get().find(typeName);
  if (!t) {
    ctx.error(callNode, ctx.where() + ": " + unknownName("component type", typeName, Registry::get().names()) + " (in listener '" + text + "')");
    return false;
  }
  Behaviour* target = o->getByType(*t);
  if (!target) {
    ctx.error(callNode, ctx.where() + ": '" + path + "' has no " + typeName);
    return false;
  }
  const OpInfo* op = t->op(opName);
  if (!op) {
    ctx.error(callNode, ctx.where() + ": " + typeName + " has no operation '" + opName + "' (operations: " + t->opNames() + ")" + didYouMean(opName, t->opList()));
    return false;
  }
  // A name may be overloaded by argument kind; the argument picks the overload.
  OpArg arg;
  auto pick = [&](ArgKind k) {
    if (const OpInfo* o2 = t->op(opName, k)) op = o2;
    return op->arg == k;
  };
  if (argNode.IsDefined() && !argNode.IsNull()) {
    bool ok = false;
    if (t->op(opName, ArgKind::String) && argNode.IsScalar()) {
      ok = pick(ArgKind::String);
      arg.s = argNode.Scalar();
    } else if (t->op(opName, ArgKind::Float) && scalarAs(argNode, arg.f)) {
      ok = pick(ArgKind::Float);
    } else if (t->op(opName, ArgKind::Int) && scalarAs(argNode, arg.i)) {
      ok = pick(ArgKind::Int);
    } else if (t->op(opName, ArgKind::Bool) && scalarAs(argNode, arg.b)) {
      ok = pick(ArgKind::Bool);
    }
    if (!ok) {
      ctx.error(argNode, ctx.where() + ": " + typeName + "." + opName + " takes " + argKindName(op->arg) + ", got " + describeNode(argNode));
      return false;
    }
  } else if (!t->op(opName, ArgKind::None)) {
    if (op->arg == ArgKind::Object) {
      arg.object = nullptr;
    } else if (allowDynamicFloat && t->op(opName, ArgKind::Float)) {
      op = t->op(opName, ArgKind::Float);
      out.dynamic = true;
    } else {
      ctx.error(callNode, ctx.where() + ": " + typeName + "." + opName + " takes " + argKindName(op->arg) + "; add arg: VALUE");
      return false;
    }
  } else {
    op = t->op(opName, ArgKind::None);
  }
  out.target.set(target);
  out.op = op;
  out.arg = arg;
  out.text = text;
  return true;
}

void Codec<Event>::parse(Event& out, const yaml::Node& n, LoadContext& ctx) {
  out.listeners.clear();
  if (n.IsNull()) return;
  if (!n.IsSequence()) {
    ctx.error(n, ctx.where() + " expects a list of listeners, got " + describeNode(n));
    return;
  }
  for (const auto& item : n) {
    Listener l;
    if (parseListener(l, item, ctx)) out.listeners.push_back(std::move(l));
  }
}

nlohmann::json Codec<Event>::json(const Event& e) {
  nlohmann::json a = nlohmann::json::array();
  for (auto& l : e.listeners) a.push_back(l.text);
  return a;
}

void parseFields(void* obj, const FieldSet& fields, const yaml::Node& map, LoadContext& ctx, const std::string& owner,
                 const char* skip) {
  std::string saved = ctx.owner;
  ctx.owner = owner;
  for (auto kv : map) {
    const std::string key = kv.first.Scalar();
    if (skip && key == skip) continue;
    const FieldInfo* f = fields.find(key);
    if (!f) {
      ctx.error(kv.first, owner + " has no field '" + key + "' (fields: " + fields.names() + ")" + didYouMean(key, fields.settableNames()));
      continue;
    }
    if (!f->settable) {
      ctx.error(kv.first, owner + "." + key + " is kept by the behaviour itself and cannot be set in a scene");
      continue;
    }
    ctx.field = key;
    f->parse(obj, kv.second, ctx);
  }
  ctx.owner = saved;
}

nlohmann::json fieldsJson(const void* obj, const FieldSet& fields) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& f : fields.fields) j[f.name] = f.json(obj);
  return j;
}

// ---- live edits ----------------------------------------------------------------

namespace {
yaml::Node valueNode(const FieldValue& v, yaml::Document& doc) {
  return std::visit(
      [&doc](const auto& x) -> yaml::Node {
        using X = std::decay_t<decltype(x)>;
        auto text = [](auto f) {
          // Shortest text that reads back as the same value.
          std::ostringstream s;
          s.precision(std::numeric_limits<decltype(f)>::max_digits10);
          s << f;
          return s.str();
        };
        if constexpr (std::is_same_v<X, glm::vec2> || std::is_same_v<X, glm::vec3> || std::is_same_v<X, glm::vec4>) {
          std::vector<yaml::Node> items;
          for (int i = 0; i < X::length(); ++i) items.push_back(doc.scalar(text(x[i])));
          return doc.sequence(items);
        } else if constexpr (std::is_same_v<X, bool>) {
          return doc.scalar(x ? "true" : "false");
        } else if constexpr (std::is_same_v<X, std::string>) {
          return doc.scalar(x, {}, false);
        } else if constexpr (std::is_floating_point_v<X>) {
          return doc.scalar(text(x));
        } else {
          return doc.scalar(std::to_string(x));
        }
      },
      v);
}
}  // namespace

bool setField(Behaviour& b, std::string_view field, const FieldValue& value, std::string* error) {
  const TypeInfo& t = b.type();
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const FieldInfo* f = t.fields.find(field);
  if (!f) return fail(t.name + " has no field '" + std::string(field) + "' (fields: " + t.fields.names() + ")" +
                        didYouMean(field, t.fields.settableNames()));
  if (!f->settable) return fail(t.name + "." + f->name + " is kept by the behaviour itself and cannot be set");
  if (!f->assign) return fail(t.name + "." + f->name + " cannot be edited live");
  Scene* scene = b.gameObject().scene();
  LoadContext ctx;
  std::string why;
  ctx.onError = [&why](const yaml::Mark&, const std::string& msg) {
    if (why.empty()) why = msg;
  };
  ctx.findObject = [scene](std::string_view path) { return scene ? scene->find(path) : nullptr; };
  ctx.findTemplate = [scene](std::string_view name) { return scene ? scene->findTemplate(name) : nullptr; };
  if (RunContext* run = RunContext::currentOrNull()) ctx.assets = &run->assets();
  ctx.self = &b.gameObject();
  ctx.owner = t.name;
  ctx.field = f->name;
  void* obj = t.self(b);
  yaml::Document doc;
  if (!f->assign(obj, valueNode(value, doc), ctx)) return fail(why);
  if (f->stamp) f->stamp(obj, f->name.c_str());
  return true;
}

}  // namespace dread

namespace dread {

nlohmann::json numbersSchema(int minItems, int maxItems) {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", minItems}, {"maxItems", maxItems}};
}

nlohmann::json listenersSchema() {
  nlohmann::json call = {{"type", "string"}, {"pattern", "\\."}};
  nlohmann::json entry = {{"anyOf",
                           {call,
                            {{"type", "object"},
                             {"properties", {{"call", call}, {"arg", nlohmann::json::object()}}},
                             {"required", {"call"}},
                             {"additionalProperties", false}}}}};
  return {{"anyOf", {{{"type", "array"}, {"items", entry}}, {{"type", "null"}}}}};
}

nlohmann::json fieldsSchema(const FieldSet& fields) {
  nlohmann::json props = nlohmann::json::object();
  for (auto& f : fields.fields)
    if (f.settable) props[f.name] = f.schema;
  return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

}  // namespace dread
