// The codecs of the built-in value types and the shared ones of lists, optional
// values, references, assets, enumerations and records: compiled here once, for
// every field of every registered type.
#include "host/core/codec.hpp"

#include <cmath>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/gameobject.hpp"
#include "host/core/nearest.hpp"

namespace dread {

// Moves values between scene files and live C++ members, and describes them as JSON and as
// schemas. parseFields finds the field record for each key, FieldInfo::parse passes the member's
// address to that field's codec, and composite codecs hand their parts on to the codec of the
// item. A bad value does not stop the reading: it is reported through the LoadContext, which also
// counts it, and FieldInfo::assign relies on that count to decide whether an edit takes effect.
// The context carries the owner, field and overbright flag of the value being read, so code that
// changes them for a nested read must restore them or work on a copy.
void LoadContext::error(const yaml::Node& at, const std::string& msg) const {
  ++errors;
  if (onError) onError(at.Mark(), msg);
}

// The path "." is answered before any lookup, so it works even when findObject is not set. For
// other paths a null result has already been reported, so callers return quietly without a second
// message.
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
// The kind is tested before the conversion, so a list or a map gives false and the caller words
// the error.
template <class T>
bool scalarAs(const yaml::Node& n, T& out) {
  return n.IsScalar() && n.read(out);
}
// The length must match exactly and is tested before anything is written. A bad item further on
// leaves the earlier ones already written, which is why callers pass a local array and copy it to
// the member only on success.
bool floats(const yaml::Node& n, float* out, size_t count) {
  if (!n.IsSequence() || n.size() != count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!scalarAs(n[i], out[i])) return false;
  return true;
}
void parseInt(int32_t& out, const yaml::Node& n, LoadContext& ctx) {
  if (!scalarAs(n, out)) ctx.error(n, ctx.where() + " expects an integer, got " + describeNode(n));
}
// A value that converts but is infinite or NaN is reported as well.
void parseFloat(float& out, const yaml::Node& n, LoadContext& ctx) {
  if (!scalarAs(n, out) || !std::isfinite(out)) ctx.error(n, ctx.where() + " expects a number, got " + describeNode(n));
}
void parseBool(bool& out, const yaml::Node& n, LoadContext& ctx) {
  if (!scalarAs(n, out)) ctx.error(n, ctx.where() + " expects true or false, got " + describeNode(n));
}
// Null means an empty text here, not "keep the default". Other scalars are taken by their text
// without conversion, so a number or true is accepted too, as the schema of this type says.
void parseText(std::string& out, const yaml::Node& n, LoadContext& ctx) {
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
void parseVec2(glm::vec2& out, const yaml::Node& n, LoadContext& ctx) {
  float v[2];
  if (!floats(n, v, 2)) return ctx.error(n, ctx.where() + " expects [x, y], got " + describeNode(n));
  out = {v[0], v[1]};
}
void parseVec3(glm::vec3& out, const yaml::Node& n, LoadContext& ctx) {
  float v[3];
  if (!floats(n, v, 3)) return ctx.error(n, ctx.where() + " expects [x, y, z], got " + describeNode(n));
  out = {v[0], v[1], v[2]};
}
void parseVec4(glm::vec4& out, const yaml::Node& n, LoadContext& ctx) {
  // Alpha starts at 1 and survives a three-number colour: [1, 0, 0] becomes (1, 0, 0, 1). Trying
  // four numbers first does not disturb it, because floats refuses a list of the wrong length
  // before writing.
  float v[4] = {0, 0, 0, 1};
  if (!(floats(n, v, 4) || floats(n, v, 3)))
    return ctx.error(n, ctx.where() + " expects a colour [r, g, b] or [r, g, b, a], got " + describeNode(n));
  const size_t count = n.size();
  // Only the numbers present in the file are checked. The test is a negated "in range", so NaN
  // fails too, as every comparison with it is false. [255, 0, 0] is refused with the hint to
  // divide by 255; with overbright set, [2, 1, 1] passes and only a negative or NaN is refused.
  for (size_t i = 0; i < count; ++i)
    if (!(v[i] >= 0 && (v[i] <= 1 || ctx.overbright))) {
      std::string got;
      for (size_t j = 0; j < count; ++j) got += (j ? ", " : "") + n[j].Scalar();
      return ctx.error(n, ctx.where() + " expects a colour of 3 or 4 numbers from " +
                              (ctx.overbright ? "0 up" : "0 to 1 ([1, 0, 0] is red)") + ", got [" + got +
                              "]" + (v[i] > 1 ? ": divide values of 0..255 by 255" : ""));
    }
  out = {v[0], v[1], v[2], v[3]};
}

}  // namespace

glm::quat eulerDegrees(glm::vec3 e) {
  // Applied about z, then x, then y, as hand-written level rotations expect.
  glm::vec3 r = glm::radians(e);
  // A quaternion product applies its rightmost factor first, so the factors stand in reverse of
  // the order of rotation. With (90, 90, 0) the vector (0, 0, 1) turns about x to (0, -1, 0), and
  // the turn about y leaves it there; swapping the two factors would give (1, 0, 0).
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {
void parseQuat(glm::quat& out, const yaml::Node& n, LoadContext& ctx) {
  float v[3];
  if (!floats(n, v, 3)) return ctx.error(n, ctx.where() + " expects Euler angles [x, y, z] in degrees, got " + describeNode(n));
  out = eulerDegrees({v[0], v[1], v[2]});
}

}  // namespace

// A missing or null node is a valid "no reference" and returns null without an error. Null alone
// therefore does not tell a caller that something went wrong; ctx.errors does.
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

namespace {
void parsePrefab(Prefab& out, const yaml::Node& n, LoadContext& ctx) {
  // Cleared first, so null and every failure below leave no template behind. When a template and a
  // scene object both match the text, the template wins.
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
nlohmann::json prefabJson(const Prefab& p) {
  const GameObject* o = p.root.get();
  if (!o) return nullptr;
  // A template is shown by name and a scene object by path, the same two forms that parsePrefab
  // looks up.
  return o->isTemplate() ? o->name() : o->path();
}

}  // namespace

// Works in stages: split the text, find the object, the component type, the component on that
// object and the operation, then match the argument to an overload. Every stage that fails reports
// and returns false before `out` is touched, so the caller can simply drop the listener.
bool parseListener(Listener& out, const yaml::Node& n, LoadContext& ctx, bool allowDynamicFloat) {
  yaml::Node callNode;
  yaml::Node argNode;
  if (!n.IsMap()) callNode = n;
  if (n.IsMap()) {
    callNode = n["call"];
    argNode = n["arg"];
    // An unknown key is reported but does not stop the listener from being read.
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
  // The last slash ends the path and the first dot after it ends the type: "HUD/Panel/Label.Show"
  // gives path "HUD/Panel", type "Label" and operation "Show". Without a slash the path is ".",
  // the object that holds this component.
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
  // Found by name alone, this may be any of the overloads. It proves that the name exists and
  // serves the messages below until the argument settles the choice.
  const OpInfo* op = t->op(opName);
  if (!op) {
    ctx.error(callNode, ctx.where() + ": " + typeName + " has no operation '" + opName + "' (operations: " + t->opNames() + ")" + didYouMean(opName, t->opList()));
    return false;
  }
  // A name may be overloaded by argument kind; the argument picks the overload.
  OpArg arg;
  // Switches `op` to the overload of kind k if there is one, and tells whether `op` now has that
  // kind.
  auto pick = [&](ArgKind k) {
    if (const OpInfo* o2 = t->op(opName, k)) op = o2;
    return op->arg == k;
  };
  // The order of the tests decides between overloads. Text comes first because any scalar fits it,
  // so an operation with a text overload gets even 3 as "3". Float comes before Int, so with both
  // of these and no text overload, 3 is passed as the float 3. An explicit null counts as no
  // argument.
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
    // No argument was given and no overload goes without one. An object argument may stay null,
    // and where the caller allows it a float operation is marked dynamic instead of being refused;
    // anything else needs a value in the file.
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
    // A listener without an argument takes the overload without one, even if the lookup by name
    // found another.
    op = t->op(opName, ArgKind::None);
  }
  out.target.set(target);
  out.op = op;
  out.arg = arg;
  out.text = text;
  return true;
}

void parseEvent(Event& out, const yaml::Node& n, LoadContext& ctx, bool allowDynamicFloat) {
  // The file's list replaces the listeners already there. A listener that fails to parse is left
  // out while the others are kept, so positions here may differ from those in the file.
  out.listeners.clear();
  if (n.IsNull()) return;
  if (!n.IsSequence()) {
    ctx.error(n, ctx.where() + " expects a list of listeners, got " + describeNode(n));
    return;
  }
  for (const auto& item : n) {
    Listener l;
    if (parseListener(l, item, ctx, allowDynamicFloat)) out.listeners.push_back(std::move(l));
  }
}

void remapEvent(Event& e, const Remap& m) {
  // Remap::apply leaves a target alone when it is unset or when the map returns the same handle;
  // such a listener goes on calling the same component as before the copy.
  for (auto& l : e.listeners) m.apply(l.target);
}

nlohmann::json eventJson(const Event& e) {
  nlohmann::json a = nlohmann::json::array();
  for (auto& l : e.listeners) a.push_back(l.text);
  return a;
}

// Members whose keys are absent from the map keep their current values. A key that is unknown or
// not settable is reported and skipped, and the rest of the map is still read, so one load can
// show several mistakes.
void parseFields(void* obj, const FieldSet& fields, const yaml::Node& map, LoadContext& ctx, const std::string& owner,
                 const char* skip) {
  // The owner is restored at the end, but ctx.field is left at the last key read. A caller in the
  // middle of reading its own field must pass a copy of the context, as recordCodec does.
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
  // Fields that a scene cannot set are shown here too, while fieldsSchema leaves them out.
  for (auto& f : fields.fields) j[f.name] = fieldJson(f, obj);
  return j;
}


nlohmann::json numbersSchema(int minItems, int maxItems) {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", minItems}, {"maxItems", maxItems}};
}

nlohmann::json listenersSchema() {
  // The pattern asks only for a dot, as parseListener does; the path with its slash is optional.
  nlohmann::json call = {{"type", "string"}, {"pattern", "\\."}, {"description", "the operation called: Path/Type.Operation"}};
  const nlohmann::json arg = {{"description", "the operation's argument: a text, number, true or false, or an object path"}};
  nlohmann::json entry = {{"anyOf",
                           {call,
                            {{"type", "object"},
                             {"properties", {{"call", call}, {"arg", arg}}},
                             {"required", {"call"}},
                             {"additionalProperties", false}}}}};
  return {{"anyOf", {{{"type", "array"}, {"items", entry}}, {{"type", "null"}}}}};
}

nlohmann::json fieldsSchema(const FieldSet& fields) {
  nlohmann::json props = nlohmann::json::object();
  nlohmann::json required = nlohmann::json::array();
  for (auto& f : fields.fields)
    if (f.settable) {
      props[f.name] = fieldSchema(f);
      // A field required only under a condition is not listed as required, since that would refuse
      // valid files; fieldSchema puts the condition into its description instead.
      if (f.notes.required && !f.notes.requiredWhen) required.push_back(f.name);
    }
  nlohmann::json s = {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
  if (!required.empty()) s["required"] = required;
  return s;
}

// ---- field records --------------------------------------------------------------

const char* FieldInfo::label() const { return codec->label; }
void FieldInfo::parse(void* obj, const yaml::Node& n, LoadContext& ctx) const {
  // Codecs without a parse function, such as computed ones, ignore the node.
  if (!codec->parse) return;
  // The flag travels in the context because one vec4 codec serves all colour fields. Parts of a
  // composite value see it through the same context, and restoring it keeps it from reaching the
  // next field.
  const bool saved = ctx.overbright;
  ctx.overbright = notes.overbright;
  codec->parse(*codec, value(obj), n, ctx);
  ctx.overbright = saved;
}
bool FieldInfo::editable() const { return codec->ops && codec->parse; }
// Changes a live value all or nothing. The node is parsed into a copy, which moves into place only
// if no error was counted: a list edit with one bad item clears and refills the copy, and the live
// list stays as it was. Starting from a copy of the live value matters for records, where keys
// left out must keep their present values.
bool FieldInfo::assign(void* obj, const yaml::Node& n, LoadContext& ctx) const {
  if (!editable()) return false;
  void* live = value(obj);
  // The candidate lives on the heap: GCC 12 reports a copied std::optional on
  // the stack as maybe uninitialized.
  void* candidate = codec->ops->copy(live);
  // The counter may already hold earlier errors, so only its growth during this parse counts as
  // failure.
  const int before = ctx.errors;
  const bool saved = ctx.overbright;
  ctx.overbright = notes.overbright;
  codec->parse(*codec, candidate, n, ctx);
  ctx.overbright = saved;
  const bool ok = ctx.errors == before;
  if (ok) codec->ops->moveInto(live, candidate);
  // The candidate is destroyed on both paths, so moveInto must leave it in a state that can still
  // be destroyed.
  codec->ops->destroy(candidate);
  return ok;
}
void FieldInfo::remap(void* obj, const Remap& m) const {
  if (codec->remap) codec->remap(*codec, value(obj), m);
}
void FieldInfo::stamp(void* obj) const {
  if (codec->stamp) codec->stamp(*codec, value(obj), name.c_str());
}

nlohmann::json codecSchema(const FieldCodec& c) { return c.schema ? c.schema(c) : nlohmann::json::object(); }
nlohmann::json fieldJson(const FieldInfo& f, const void* obj) { return f.codec->json(*f.codec, f.address(obj)); }
nlohmann::json fieldSchema(const FieldInfo& f) {
  nlohmann::json s = codecSchema(*f.codec);
  // A computed codec returns a null schema; it is passed on untouched, since the additions below
  // are meant for an object.
  if (!s.is_object()) return s;
  // Drops the upper limit of each colour number but keeps the minimum of 0, matching what
  // parseVec4 accepts for such a field.
  if (f.notes.overbright && s.contains("items") && s["items"].is_object()) s["items"].erase("maximum");
  if (!f.notes.choices.empty()) {
    s["enum"] = nlohmann::json::array();
    for (const char* c : f.notes.choices) s["enum"].push_back(c);
  }
  // The help text and the requirement become one description: help "Delay in seconds" with
  // requiredWhen "armed" gives "Delay in seconds. Required when armed.", and a required field
  // without help gives just "Required.".
  std::string text = f.notes.help ? f.notes.help : "";
  if (f.notes.required)
    text += std::string(text.empty() ? "" : ". ") + "Required" + (f.notes.requiredWhen ? std::string(" when ") + f.notes.requiredWhen : "") + ".";
  if (!text.empty()) s["description"] = text;
  return s;
}
nlohmann::json staticJson(const StaticInfo& s) { return s.codec->json(*s.codec, s.value(s.counter)); }

// ---- the built-in value types ---------------------------------------------------

template <>
struct Codec<int32_t> {
  static constexpr const char* label = "integer";
  static nlohmann::json schema() { return {{"type", "integer"}}; }
  static void parse(int32_t& out, const yaml::Node& n, LoadContext& ctx) { parseInt(out, n, ctx); }
  static nlohmann::json json(const int32_t& v) { return v; }
};
template <>
struct Codec<float> {
  static constexpr const char* label = "number";
  static nlohmann::json schema() { return {{"type", "number"}}; }
  static void parse(float& out, const yaml::Node& n, LoadContext& ctx) { parseFloat(out, n, ctx); }
  static nlohmann::json json(const float& v) { return v; }
};
template <>
struct Codec<bool> {
  static constexpr const char* label = "true or false";
  static nlohmann::json schema() { return {{"type", "boolean"}}; }
  static void parse(bool& out, const yaml::Node& n, LoadContext& ctx) { parseBool(out, n, ctx); }
  static nlohmann::json json(const bool& v) { return v; }
};
template <>
struct Codec<std::string> {
  static constexpr const char* label = "text";
  static nlohmann::json schema() { return {{"type", {"string", "number", "boolean", "null"}}}; }
  static void parse(std::string& out, const yaml::Node& n, LoadContext& ctx) { parseText(out, n, ctx); }
  static nlohmann::json json(const std::string& v) { return v; }
};
template <>
struct Codec<glm::vec2> {
  static constexpr const char* label = "[x, y]";
  static nlohmann::json schema() { return numbersSchema(2, 2); }
  static void parse(glm::vec2& out, const yaml::Node& n, LoadContext& ctx) { parseVec2(out, n, ctx); }
  static nlohmann::json json(const glm::vec2& v) { return {v.x, v.y}; }
};
template <>
struct Codec<glm::vec3> {
  static constexpr const char* label = "[x, y, z]";
  static nlohmann::json schema() { return numbersSchema(3, 3); }
  static void parse(glm::vec3& out, const yaml::Node& n, LoadContext& ctx) { parseVec3(out, n, ctx); }
  static nlohmann::json json(const glm::vec3& v) { return {v.x, v.y, v.z}; }
};
// Colours: [r, g, b] or [r, g, b, a], each 0..1.
template <>
struct Codec<glm::vec4> {
  static constexpr const char* label = "[r, g, b, a]";
  static nlohmann::json schema() {
    nlohmann::json s = numbersSchema(3, 4);
    s["items"]["minimum"] = 0;
    s["items"]["maximum"] = 1;
    return s;
  }
  static void parse(glm::vec4& out, const yaml::Node& n, LoadContext& ctx) { parseVec4(out, n, ctx); }
  static nlohmann::json json(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<glm::quat> {
  static constexpr const char* label = "[x, y, z] degrees";
  static nlohmann::json schema() { return numbersSchema(3, 3); }
  static void parse(glm::quat& out, const yaml::Node& n, LoadContext& ctx) { parseQuat(out, n, ctx); }
  // Shown as the stored quaternion, w first, and not as the three angles of the file, so this
  // output cannot be parsed back. Angles [0, 90, 0] show as about [0.707, 0, 0.707, 0].
  static nlohmann::json json(const glm::quat& q) { return {q.w, q.x, q.y, q.z}; }
};
// There is no remap function here, so makeCodec leaves that entry null and a copied hierarchy
// keeps the reference it had.
template <>
struct Codec<Prefab> {
  static constexpr const char* label = "template name";
  static nlohmann::json schema() { return {{"type", {"string", "null"}}}; }
  static void parse(Prefab& out, const yaml::Node& n, LoadContext& ctx) { parsePrefab(out, n, ctx); }
  static nlohmann::json json(const Prefab& p) { return prefabJson(p); }
  static void stamp(Prefab& p, const char* name) { p.root.setField(name); }
};
template <>
struct Codec<Event> {
  static constexpr const char* label = "list of listeners";
  static nlohmann::json schema() { return listenersSchema(); }
  // Dynamic floats are off for plain events: an operation that takes only a float must have its
  // arg in the file.
  static void parse(Event& out, const yaml::Node& n, LoadContext& ctx) { parseEvent(out, n, ctx, false); }
  static nlohmann::json json(const Event& e) { return eventJson(e); }
  static void remap(Event& e, const Remap& m) { remapEvent(e, m); }
};

}  // namespace dread

// These lines must come after the Codec specializations above, which makeCodec reads. Each codec
// is a static local built on the first call of get(), so it is ready even if another file asks for
// it during static initialization.
DREAD_DEFINE_CODEC(int32_t)
DREAD_DEFINE_CODEC(float)
DREAD_DEFINE_CODEC(bool)
DREAD_DEFINE_CODEC(std::string)
DREAD_DEFINE_CODEC(glm::vec2)
DREAD_DEFINE_CODEC(glm::vec3)
DREAD_DEFINE_CODEC(glm::vec4)
DREAD_DEFINE_CODEC(glm::quat)
DREAD_DEFINE_CODEC(dread::Prefab)
DREAD_DEFINE_CODEC(dread::Event)

namespace dread {

// ---- shared codecs of composite types ------------------------------------------

namespace {

// Codecs made from a shape live as long as the process, one per C++ type.
const FieldCodec* keep(FieldCodec c) {
  // Holding pointers keeps the address of each codec fixed when the vector grows. Each call adds
  // an entry without looking for an existing one, so the caller must hold on to the result, and
  // the vector has no lock against calls from several threads.
  static std::vector<std::unique_ptr<FieldCodec>> made;
  made.push_back(std::make_unique<FieldCodec>(c));
  return made.back().get();
}
// The cast is unchecked: S must be the shape type that the codec's maker stored in `shape`.
template <class S>
const S& shapeOf(const FieldCodec& c) {
  return *static_cast<const S*>(c.shape);
}
nlohmann::json nullable(nlohmann::json schema) { return {{"anyOf", {std::move(schema), {{"type", "null"}}}}}; }
// A path, or none. A YAML 1.1 editor reads the path `.` (the object itself) as a
// number, not a number (NaN), which is no multiple of 1: that alone passes too.
nlohmann::json pathSchema() {
  return {{"anyOf", {{{"type", {"string", "null"}}}, {{"type", "number"}, {"not", {{"multipleOf", 1}}}}}}};
}

}  // namespace

// The functions below capture nothing, as plain function pointers require, and fetch the shape
// through `self` instead. The codec keeps the address of `s`, so the shape must live as long as
// the codec does. The other makers below work the same way.
const FieldCodec* listCodec(const ListShape& s) {
  FieldCodec c;
  c.label = "list";
  c.type = s.type;
  c.ops = s.ops;
  c.shape = &s;
  c.schema = [](const FieldCodec& self) -> nlohmann::json {
    return nullable({{"type", "array"}, {"items", codecSchema(*shapeOf<ListShape>(self).item)}});
  };
  c.parse = [](const FieldCodec& self, void* v, const yaml::Node& n, LoadContext& ctx) {
    const ListShape& l = shapeOf<ListShape>(self);
    // Cleared before the node is examined, so null gives an empty list and a wrong kind of node
    // gives an empty list plus an error.
    l.clear(v);
    if (n.IsNull()) return;
    if (!n.IsSequence()) return ctx.error(n, ctx.where() + " expects a list, got " + describeNode(n));
    // Each item is parsed straight into its new slot, before the next grow can move the elements.
    // An item that fails still keeps its slot, so positions match the file, unlike the listeners
    // of parseEvent.
    for (const auto& item : n) l.item->parse(*l.item, l.grow(v), item, ctx);
  };
  c.json = [](const FieldCodec& self, const void* v) -> nlohmann::json {
    const ListShape& l = shapeOf<ListShape>(self);
    nlohmann::json a = nlohmann::json::array();
    for (size_t i = 0, n = l.size(v); i < n; ++i) a.push_back(l.item->json(*l.item, l.at(const_cast<void*>(v), i)));
    return a;
  };
  // Set only when the items have a remap of their own, so that null still means "holds no
  // reference" for the whole list.
  if (s.item->remap)
    c.remap = [](const FieldCodec& self, void* v, const Remap& m) {
      const ListShape& l = shapeOf<ListShape>(self);
      for (size_t i = 0, n = l.size(v); i < n; ++i) l.item->remap(*l.item, l.at(v, i), m);
    };
  if (s.item->stamp)
    c.stamp = [](const FieldCodec& self, void* v, const char* name) {
      const ListShape& l = shapeOf<ListShape>(self);
      for (size_t i = 0, n = l.size(v); i < n; ++i) l.item->stamp(*l.item, l.at(v, i), name);
    };
  return keep(c);
}

// A value or none (a text that may be absent): null in files and checks.
const FieldCodec* optionalCodec(const OptionalShape& s) {
  FieldCodec c;
  c.label = s.item->label;
  c.type = s.type;
  c.ops = s.ops;
  c.shape = &s;
  c.schema = [](const FieldCodec& self) { return nullable(codecSchema(*shapeOf<OptionalShape>(self).item)); };
  c.parse = [](const FieldCodec& self, void* v, const yaml::Node& n, LoadContext& ctx) {
    const OptionalShape& o = shapeOf<OptionalShape>(self);
    // Null leaves no value at all, which differs from a plain text, where null gives an empty one.
    // Otherwise a value is created first, so that the item's codec has memory to write into.
    o.reset(v);
    if (n.IsNull()) return;
    o.item->parse(*o.item, o.emplace(v), n, ctx);
  };
  c.json = [](const FieldCodec& self, const void* v) -> nlohmann::json {
    const OptionalShape& o = shapeOf<OptionalShape>(self);
    const void* x = o.get(v);
    return x ? o.item->json(*o.item, x) : nlohmann::json(nullptr);
  };
  return keep(c);
}

const FieldCodec* refCodec(const RefShape& s) {
  FieldCodec c;
  // A shape without `find` refers to the object itself; with it, to a component on that object.
  // parse and json must both branch on this, because the stored pointer is a GameObject in one
  // case and a Behaviour in the other.
  c.label = s.find ? "component path" : "object path";
  c.type = s.type;
  c.ops = s.ops;
  c.shape = &s;
  c.schema = [](const FieldCodec&) { return pathSchema(); };
  c.parse = [](const FieldCodec& self, void* v, const yaml::Node& n, LoadContext& ctx) {
    const RefShape& r = shapeOf<RefShape>(self);
    auto& out = *static_cast<RefBase*>(v);
    out.reset();
    GameObject* o = parseObjectRef(n, ctx);
    if (!o) return;
    if (!r.find) return out.setObject(o);
    const Behaviour* b = r.find(*o);
    // n.Scalar() is valid here because parseObjectRef returns an object only for a scalar node.
    if (!b) return ctx.error(n, ctx.where() + ": '" + n.Scalar() + "' has no " + componentLabel(*r.target));
    out.setObject(const_cast<Behaviour*>(b));
  };
  c.json = [](const FieldCodec& self, const void* v) -> nlohmann::json {
    const Object* t = static_cast<const RefBase*>(v)->object();
    if (!t) return nullptr;
    if (!shapeOf<RefShape>(self).find) return objectJson(static_cast<const GameObject*>(t));
    // A component is shown by the path of its object, the same text a scene would give for it.
    return objectJson(&static_cast<const Behaviour*>(t)->gameObject());
  };
  c.remap = [](const FieldCodec&, void* v, const Remap& m) { m.apply(*static_cast<RefBase*>(v)); };
  c.stamp = [](const FieldCodec&, void* v, const char* name) { static_cast<RefBase*>(v)->setField(name); };
  return keep(c);
}

const FieldCodec* assetCodec(const AssetShape& s) {
  FieldCodec c;
  c.label = s.label;
  c.type = s.type;
  c.ops = s.ops;
  c.shape = &s;
  c.schema = [](const FieldCodec&) { return pathSchema(); };
  c.parse = [](const FieldCodec& self, void* v, const yaml::Node& n, LoadContext& ctx) {
    const AssetShape& a = shapeOf<AssetShape>(self);
    const std::string label = a.label;
    // Cleared first, so null, a wrong node and an unknown name all leave no asset.
    a.write(v, nullptr);
    if (n.IsNull()) return;
    if (!n.IsScalar()) return ctx.error(n, ctx.where() + " expects the name of an " + label + ", got " + describeNode(n));
    // Without an asset table every name is reported as missing, and the message then has no list
    // of known names.
    const Asset* found = ctx.assets ? ctx.assets->find(*a.kind, n.Scalar()) : nullptr;
    if (!found) {
      std::string known;
      if (ctx.assets)
        for (auto& k : ctx.assets->names(*a.kind)) known += (known.empty() ? "" : ", ") + k;
      return ctx.error(n, ctx.where() + ": no " + label + " named '" + n.Scalar() + "'" +
                              (known.empty() ? "" : " (known: " + known + ")") +
                              (ctx.assets ? didYouMean(n.Scalar(), ctx.assets->names(*a.kind)) : std::string()));
    }
    a.write(v, found);
  };
  c.json = [](const FieldCodec& self, const void* v) -> nlohmann::json {
    const Asset* a = shapeOf<AssetShape>(self).read(v);
    if (!a) return nullptr;
    return a->name;
  };
  return keep(c);
}

const FieldCodec* enumCodec(const EnumShape& s) {
  FieldCodec c;
  c.label = "name";
  c.type = s.type;
  c.ops = s.ops;
  c.shape = &s;
  c.schema = [](const FieldCodec& self) -> nlohmann::json {
    const EnumShape& e = shapeOf<EnumShape>(self);
    nlohmann::json names = nlohmann::json::array();
    for (size_t i = 0; i < e.count; ++i) names.push_back(e.names[i]);
    return {{"anyOf", {{{"enum", names}}, {{"type", "integer"}}}}};
  };
  c.parse = [](const FieldCodec& self, void* v, const yaml::Node& n, LoadContext& ctx) {
    const EnumShape& e = shapeOf<EnumShape>(self);
    if (n.IsScalar()) {
      // Names are tried before numbers, and a number is not checked against the known values. With
      // names A = 0 and B = 2, the text B writes 2 and the text 5 writes 5. If nothing matches,
      // the error is reported and the member keeps its old value, while lists and references are
      // cleared.
      for (size_t i = 0; i < e.count; ++i)
        if (n.Scalar() == e.names[i]) return e.write(v, e.values[i]);
      // An enumeration stored as an integer also accepts its number.
      if (int32_t i = 0; n.read(i)) return e.write(v, i);
    }
    std::string names;
    std::vector<std::string> known;
    for (size_t i = 0; i < e.count; ++i) {
      names += (names.empty() ? "" : ", ") + std::string(e.names[i]);
      known.emplace_back(e.names[i]);
    }
    ctx.error(n, ctx.where() + " expects one of " + names + ", got " + describeNode(n) +
                     (n.IsScalar() ? didYouMean(n.Scalar(), known) : std::string()));
  };
  c.json = [](const FieldCodec& self, const void* v) -> nlohmann::json {
    const EnumShape& e = shapeOf<EnumShape>(self);
    const int64_t x = e.read(v);
    // If two names share a value, the first is shown. A value without a name is shown as its
    // number, which parse accepts again.
    for (size_t i = 0; i < e.count; ++i)
      if (e.values[i] == x) return e.names[i];
    return static_cast<int>(x);
  };
  return keep(c);
}

const FieldCodec* recordCodec(const RecordShape& s) {
  FieldCodec c;
  c.label = "map of fields";
  c.type = s.type;
  c.ops = s.ops;
  c.shape = &s;
  c.schema = [](const FieldCodec& self) { return nullable(fieldsSchema(shapeOf<RecordShape>(self).fields())); };
  c.parse = [](const FieldCodec& self, void* v, const yaml::Node& n, LoadContext& ctx) {
    // Null leaves the record as it is instead of resetting it, just as keys left out of the map
    // keep their values.
    if (n.IsNull()) return;
    if (!n.IsMap()) return ctx.error(n, ctx.where() + " expects a map of fields, got " + describeNode(n));
    // A copy, because parseFields overwrites the current field name, which the caller still needs
    // for its own messages. The record's own place becomes the owner: key "limit" inside field
    // "timer" of FuseMission is reported as "FuseMission.timer.limit".
    LoadContext inner = ctx;
    parseFields(v, shapeOf<RecordShape>(self).fields(), n, inner, ctx.where());
    // The copy counted its own errors; without handing the total back, assign would accept a
    // record with a bad field inside.
    ctx.errors = inner.errors;
  };
  c.json = [](const FieldCodec& self, const void* v) { return fieldsJson(v, shapeOf<RecordShape>(self).fields()); };
  c.remap = [](const FieldCodec& self, void* v, const Remap& m) {
    // Goes over all fields, including those a scene cannot set, since these may hold references as
    // well; FieldInfo::remap skips the types that hold none.
    for (auto& f : shapeOf<RecordShape>(self).fields().fields) f.remap(v, m);
  };
  return keep(c);
}

// Neither `ops` nor `parse` is set, so the field cannot be edited and is only ever shown.
const FieldCodec* computedCodec(const ComputedShape& s) {
  FieldCodec c;
  c.label = s.item->label;
  c.type = s.item->type;
  c.shape = &s;
  c.schema = [](const FieldCodec&) { return nlohmann::json(); };  // never set, so no schema
  c.json = [](const FieldCodec& self, const void* obj) {
    const ComputedShape& g = shapeOf<ComputedShape>(self);
    // The value does not exist in the object: it is made from the object for this call and
    // destroyed after its JSON is built, which keeps nothing of it.
    void* v = g.make(obj);
    nlohmann::json j = g.item->json(*g.item, v);
    g.destroy(v);
    return j;
  };
  return keep(c);
}

}  // namespace dread
