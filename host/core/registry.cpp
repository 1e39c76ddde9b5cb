/*
 * Keeps a record of fields, operations and hooks for each registered behaviour class, findable by
 * scene name or by C++ type, and edits the fields of live components through it. Registration runs
 * during static initialisation: registerType calls addType, which stores the record in the single
 * Registry, and the class's describe function then fills it through addField, addOp, addStatic and
 * addComputed. Later lookups share those stored records. A live edit takes the same record, turns
 * the typed value into a YAML node and hands it to the field's assign.
 */
#include "host/core/registry.hpp"

#include "host/core/codec.hpp"
#include "host/core/field_edit.hpp"

#include "host/core/nearest.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

#include <algorithm>
#include <cstring>
#include <map>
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
  // Reached only by a value outside the enumeration, such as one cast from an integer.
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

// When several operations share a name, the first registered one is returned; the overload below
// also matches the argument kind to tell them apart.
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
// Lists an overloaded name once, at its first registration; opNames repeats it for each overload.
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

// byName and generic own their records, while byType only points at records that byName owns.
// std::less<> lets find look up a string_view without building a string.
struct Registry::Tables {
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
  std::map<std::type_index, TypeInfo*> byType;
  std::map<std::type_index, std::unique_ptr<TypeInfo>> generic;
};

Registry::Registry() : tables_(std::make_unique<Tables>()) {}
// Defined here because destroying the unique_ptr needs the complete Tables, which the header only
// declares.
Registry::~Registry() = default;

Registry& Registry::get() {
  // Built on first call, since registering files reach it from their static initialisers and the
  // language fixes no order between those files.
  static Registry r;
  return r;
}

// The record sits on the heap, so the returned reference stays good while the maps grow and
// ownership moves into byName.
TypeInfo& Registry::add(TypeInfo t) {
  auto owned = std::make_unique<TypeInfo>(std::move(t));
  TypeInfo& ref = *owned;
  tables_->byType[ref.cpp] = &ref;
  tables_->byName[ref.name] = std::move(owned);
  return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = tables_->byName.find(name);
  return it == tables_->byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index t) const {
  auto it = tables_->byType.find(t);
  return it == tables_->byType.end() ? nullptr : it->second;
}

const TypeInfo& Registry::forObject(const Behaviour& b) {
  std::type_index t = typeid(b);
  if (const TypeInfo* ti = find(t)) return *ti;
  // Unregistered classes (made in code, such as test doubles) get every hook.
  auto& g = tables_->generic[t];
  // Filled once per class and reused, with no fields or operations. It stays out of byName, so
  // names() and all() do not list it.
  if (!g) {
    g = std::make_unique<TypeInfo>();
    g->name = t.name();
    g->cpp = t;
  }
  return *g;
}

// Looks the record up again by name because the caller holds it as const. The result is true even
// when the name is not found.
bool Registry::describe(const TypeInfo& t, const char* text) {
  auto it = tables_->byName.find(t.name);
  if (it != tables_->byName.end()) it->second->description = text;
  return true;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> v;
  for (auto& [n, t] : tables_->byName) v.push_back(n);
  return v;
}

std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> v;
  for (auto& [n, t] : tables_->byName) v.push_back(t.get());
  return v;
}

TypeInfo& addType(const TypeMaking& m) {
  TypeInfo t;
  t.name = m.name;
  t.source = m.source;
  t.hooks = m.hooks;
  t.cpp = *m.cpp;
  t.create = m.create;
  t.clone = m.clone;
  t.self = m.self;
  return Registry::get().add(std::move(t));
}

// The returned reference points into a vector, so adding another field to the set may invalidate
// it.
FieldInfo& addField(FieldSet& s, const FieldMaking& m) {
  FieldInfo& f = s.fields.emplace_back();
  f.name = m.name;
  f.settable = m.settable;
  f.notes = *m.notes;
  f.codec = m.codec;
  f.type = *m.type;
  f.at = m.at;
  // A member pointer cannot be kept as void*, so its bytes are stored and memberAt copies them
  // back. addMember checks at compile time that they fit.
  std::memcpy(f.member, m.member, m.memberSize);
  return f;
}

void addOp(TypeInfo& t, const char* name, ArgKind arg, void (*invoke)(const OpInfo&, Behaviour&, const OpArg&),
           const void* fn, size_t fnSize) {
  OpInfo& o = t.ops.emplace_back();
  o.name = name;
  o.arg = arg;
  o.invoke = invoke;
  // invokeOp copies these bytes back into a pointer of the same type before calling it.
  std::memcpy(o.fn, fn, fnSize);
}

void addStatic(TypeInfo& t, const char* name, void* counter, const FieldCodec* codec, const void* (*value)(void*)) {
  t.statics.push_back({name, counter, codec, value});
}

// There is no member behind such a field: its member bytes stay zero and its type stays void.
void addComputed(TypeInfo& t, const char* name, const FieldCodec* codec, const char* help) {
  FieldInfo& f = t.fields.fields.emplace_back();
  f.name = name;
  f.notes.help = help;
  f.settable = false;
  f.codec = codec;
  f.at = [](const FieldInfo&, void* obj) { return obj; };  // the codec reads the object itself
}

// self(b) gives the registered class's own address, which can differ from that of the Behaviour
// base.
void Registry::stampFields(Behaviour& b) {
  for (auto& f : b.type().fields.fields)
    f.stamp(b.type().self(b));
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
          // For float this is 9 digits: 0.1f becomes 0.100000001 and 0.5f stays 0.5.
          s.precision(std::numeric_limits<decltype(f)>::max_digits10);
          s << f;
          return s.str();
        };
        if constexpr (std::is_same_v<X, glm::vec2> || std::is_same_v<X, glm::vec3> || std::is_same_v<X, glm::vec4>) {
          std::vector<yaml::Node> items;
          for (int i = 0; i < X::length(); ++i) items.push_back(doc.scalar(text(x[i])));
          return doc.sequence(items);
        } else if constexpr (std::is_same_v<X, bool>) {
          // Tested ahead of the last branch, where std::to_string would turn true into 1.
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

// Returns false with the reason in `error`, if given, when the edit is refused; on success `error`
// is left untouched.
bool setField(Behaviour& b, std::string_view field, const FieldValue& value, std::string* error) {
  const TypeInfo& t = b.type();
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const FieldInfo* f = t.fields.find(field);
  if (!f) return fail(t.name + " has no field '" + std::string(field) + "' (fields: " + t.fields.names() + ")" +
                        didYouMean(field, t.fields.settableNames()));
  // find also matches state fields, so these get their own message instead of being called
  // unknown.
  if (!f->settable) return fail(t.name + "." + f->name + " is kept by the behaviour itself and cannot be set");
  if (!f->editable()) return fail(t.name + "." + f->name + " cannot be edited live");
  Scene* scene = b.gameObject().scene();
  LoadContext ctx;
  std::string why;
  ctx.onError = [&why](const yaml::Mark&, const std::string& msg) {
    // Keeps the first problem reported; later ones do not overwrite it.
    if (why.empty()) why = msg;
  };
  // An object outside a scene resolves no paths or template names.
  ctx.findObject = [scene](std::string_view path) { return scene ? scene->find(path) : nullptr; };
  ctx.findTemplate = [scene](std::string_view name) { return scene ? scene->findTemplate(name) : nullptr; };
  if (RunContext* run = RunContext::currentOrNull()) ctx.assets = &run->assets();
  ctx.self = &b.gameObject();
  ctx.owner = t.name;
  ctx.field = f->name;
  void* obj = t.self(b);
  yaml::Document doc;
  if (!f->assign(obj, valueNode(value, doc), ctx)) return fail(why);
  // The new value may hold references that do not yet carry the field's name.
  f->stamp(obj);
  return true;
}

}  // namespace dread
