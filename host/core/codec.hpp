#pragma once
// How each field type is read from a scene file, shown as JSON, and carried
// over when a template is copied. Included by registry.hpp.
#include <cmath>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/yaml.hpp"

#include "host/core/assets.hpp"
#include "host/core/event.hpp"
#include "host/core/nearest.hpp"
#include "host/core/prefab.hpp"

namespace dread {

class Assets;

// What the scene loader gives a codec: where errors go and how names resolve.
class LoadContext {
 public:
  std::function<void(const yaml::Mark&, const std::string&)> onError;
  std::function<GameObject*(std::string_view path)> findObject;    // within the scene or template
  std::function<GameObject*(std::string_view name)> findTemplate;  // a template of the scene
  std::function<std::vector<std::string>()> knownPaths;           // for suggestions; may be empty
  const Assets* assets = nullptr;
  GameObject* self = nullptr;  // the object that holds the component being read
  std::string owner;           // "FuseMission" for messages
  std::string field;           // "textObj"
  mutable int errors = 0;      // reported so far

  void error(const yaml::Node& at, const std::string& msg) const;
  std::string where() const { return owner + "." + field; }
  // Resolves "." (own object) or a path; reports and returns null when absent.
  GameObject* object(const yaml::Node& at, const std::string& path) const;
};

// Maps handles of a copied hierarchy to their copies.
class Remap {
 public:
  std::function<Handle(Handle)> map;
  template <class T>
  void apply(Ref<T>& r) const {
    if (!r.isSet()) return;
    Handle h = map(r.handle());
    if (h == r.handle()) return;
    r.set(static_cast<T*>(HandleTable::get(h)));
  }
};

std::string describeNode(const yaml::Node& n);  // "'abc'", "a list", "a map"
std::string componentLabel(std::type_index t);  // registered name of a component type

// Enumerations name their values: specialise EnumNames<E> with
//   static constexpr std::pair<const char*, E> values[] = {{"XZ", E::XZ}, ...};
template <class E>
struct EnumNames;

template <class F>
concept Record = requires(RecordReflect<F>& r) { F::reflect(r); };
template <class F>
concept NamedEnum = std::is_enum_v<F> && requires { EnumNames<F>::values; };
template <class F>
concept AssetPtr = std::is_pointer_v<F> && std::is_base_of_v<Asset, std::remove_cv_t<std::remove_pointer_t<F>>>;

// JSON Schema of a field's value, for editors; a codec without one allows anything.
template <class F>
nlohmann::json schemaOf() {
  if constexpr (requires { Codec<F>::schema(); })
    return Codec<F>::schema();
  else
    return nlohmann::json::object();
}
nlohmann::json numbersSchema(int minItems, int maxItems);
nlohmann::json listenersSchema();
nlohmann::json fieldsSchema(const FieldSet& fields);  // settable fields as an object

template <>
struct Codec<int32_t> {
  static constexpr const char* label = "integer";
  static nlohmann::json schema() { return {{"type", "integer"}}; }
  static void parse(int32_t& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const int32_t& v) { return v; }
};
template <>
struct Codec<float> {
  static constexpr const char* label = "number";
  static nlohmann::json schema() { return {{"type", "number"}}; }
  static void parse(float& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const float& v) { return v; }
};
template <>
struct Codec<bool> {
  static constexpr const char* label = "true or false";
  static nlohmann::json schema() { return {{"type", "boolean"}}; }
  static void parse(bool& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const bool& v) { return v; }
};
template <>
struct Codec<std::string> {
  static constexpr const char* label = "text";
  static nlohmann::json schema() { return {{"type", {"string", "number", "boolean", "null"}}}; }
  static void parse(std::string& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const std::string& v) { return v; }
};
template <>
struct Codec<glm::vec2> {
  static constexpr const char* label = "[x, y]";
  static nlohmann::json schema() { return numbersSchema(2, 2); }
  static void parse(glm::vec2& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const glm::vec2& v) { return {v.x, v.y}; }
};
template <>
struct Codec<glm::vec3> {
  static constexpr const char* label = "[x, y, z]";
  static nlohmann::json schema() { return numbersSchema(3, 3); }
  static void parse(glm::vec3& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const glm::vec3& v) { return {v.x, v.y, v.z}; }
};
// Colours: [r, g, b] or [r, g, b, a], each 0..1.
template <>
struct Codec<glm::vec4> {
  static constexpr const char* label = "[r, g, b, a]";
  static nlohmann::json schema() { return numbersSchema(3, 4); }
  static void parse(glm::vec4& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};
// Euler angles in degrees as rotations are written: about z, then x, then y.
glm::quat eulerDegrees(glm::vec3 degrees);
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<glm::quat> {
  static constexpr const char* label = "[x, y, z] degrees";
  static nlohmann::json schema() { return numbersSchema(3, 3); }
  static void parse(glm::quat& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const glm::quat& q);
};

// A reference to a scene object or to a component on one: a path from the scene
// root ("HUD/FuseLabel"), or "." for the component's own object.
GameObject* parseObjectRef(const yaml::Node& n, LoadContext& ctx);
nlohmann::json objectJson(const GameObject* o);

template <class T>
struct Codec<Ref<T>> {
  static constexpr const char* label = std::is_same_v<T, GameObject> ? "object path" : "component path";
  static nlohmann::json schema() { return {{"type", {"string", "null"}}}; }
  static void parse(Ref<T>& out, const yaml::Node& n, LoadContext& ctx) {
    out.reset();
    GameObject* o = parseObjectRef(n, ctx);
    if (!o) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      out.set(o);
    } else {
      T* c = o->get<T>();
      if (!c) {
        ctx.error(n, ctx.where() + ": '" + n.Scalar() + "' has no " + componentLabel(typeid(T)));
        return;
      }
      out.set(c);
    }
  }
  static nlohmann::json json(const Ref<T>& r) {
    const T* t = r.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
      return objectJson(t);
    else
      return objectJson(&t->gameObject());
  }
  static void remap(Ref<T>& r, const Remap& m) { m.apply(r); }
  static void stamp(Ref<T>& r, const char* name) { r.setField(name); }
};

template <>
struct Codec<Prefab> {
  static constexpr const char* label = "template name";
  static nlohmann::json schema() { return {{"type", {"string", "null"}}}; }
  static void parse(Prefab& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const Prefab& p);
  static void stamp(Prefab& p, const char* name) { p.root.setField(name); }
};

// Listeners: "Path/Type.Operation", or {call: "Path/Type.Operation", arg: value}.
template <>
struct Codec<Event> {
  static constexpr const char* label = "list of listeners";
  static nlohmann::json schema() { return listenersSchema(); }
  static void parse(Event& out, const yaml::Node& n, LoadContext& ctx);
  static nlohmann::json json(const Event& e);
  static void remap(Event& e, const Remap& m) {
    for (auto& l : e.listeners) m.apply(l.target);
  }
};
// Resolves one "Path/Type.Operation" with an argument of the given kind.
bool parseListener(Listener& out, const yaml::Node& n, LoadContext& ctx, bool allowDynamicFloat = false);

template <class E>
  requires NamedEnum<E>
struct Codec<E> {
  static constexpr const char* label = "name";
  static nlohmann::json schema() {
    nlohmann::json names = nlohmann::json::array();
    for (auto& [name, v] : EnumNames<E>::values) names.push_back(name);
    return {{"anyOf", {{{"enum", names}}, {{"type", "integer"}}}}};
  }
  static void parse(E& out, const yaml::Node& n, LoadContext& ctx) {
    if (n.IsScalar()) {
      for (auto& [name, v] : EnumNames<E>::values)
        if (n.Scalar() == name) {
          out = v;
          return;
        }
      // An enumeration stored as an integer also accepts its number.
      if (int32_t i = 0; n.read(i)) {
        out = static_cast<E>(i);
        return;
      }
    }
    std::string names;
    for (auto& [name, v] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
    std::vector<std::string> known;
    for (auto& [name, v] : EnumNames<E>::values) known.emplace_back(name);
    ctx.error(n, ctx.where() + " expects one of " + names + ", got " + describeNode(n) +
                     (n.IsScalar() ? didYouMean(n.Scalar(), known) : std::string()));
  }
  static nlohmann::json json(const E& v) {
    for (auto& [name, val] : EnumNames<E>::values)
      if (val == v) return name;
    return static_cast<int>(v);
  }
};

template <class A>
  requires AssetPtr<A>
struct Codec<A> {
  using T = std::remove_cv_t<std::remove_pointer_t<A>>;
  static constexpr const char* label = AssetKind<T>::label;
  static nlohmann::json schema() { return {{"type", {"string", "null"}}}; }
  static void parse(A& out, const yaml::Node& n, LoadContext& ctx) {
    out = nullptr;
    if (n.IsNull()) return;
    if (!n.IsScalar()) {
      ctx.error(n, ctx.where() + " expects the name of an " + std::string(label) + ", got " + describeNode(n));
      return;
    }
    const T* a = ctx.assets ? ctx.assets->template find<T>(n.Scalar()) : nullptr;
    if (!a) {
      std::string known;
      if (ctx.assets)
        for (auto& k : ctx.assets->template names<T>()) known += (known.empty() ? "" : ", ") + k;
      ctx.error(n, ctx.where() + ": no " + std::string(label) + " named '" + n.Scalar() + "'" +
                       (known.empty() ? "" : " (known: " + known + ")") +
                       (ctx.assets ? didYouMean(n.Scalar(), ctx.assets->template names<T>()) : std::string()));
      return;
    }
    out = const_cast<A>(a);
  }
  static nlohmann::json json(const A& a) {
    if (!a) return nullptr;
    return a->name;
  }
};

// Reads a map of fields into `obj` (a behaviour or a record).
// `skip` names a key that the caller reads itself ("enabled" of components).
void parseFields(void* obj, const FieldSet& fields, const yaml::Node& map, LoadContext& ctx,
                 const std::string& owner, const char* skip = nullptr);
nlohmann::json fieldsJson(const void* obj, const FieldSet& fields);

// Members defined in the body: clang does not match out-of-line members to a
// constrained partial specialisation.
template <class R>
  requires Record<R>
struct Codec<R> {
  static constexpr const char* label = "map of fields";
  static nlohmann::json schema() { return {{"anyOf", {fieldsSchema(recordFields<R>()), {{"type", "null"}}}}}; }
  static void parse(R& out, const yaml::Node& n, LoadContext& ctx) {
    if (n.IsNull()) return;
    if (!n.IsMap()) {
      ctx.error(n, ctx.where() + " expects a map of fields, got " + describeNode(n));
      return;
    }
    LoadContext inner = ctx;
    parseFields(&out, recordFields<R>(), n, inner, ctx.where());
    ctx.errors = inner.errors;
  }
  static nlohmann::json json(const R& r) { return fieldsJson(&r, recordFields<R>()); }
  static void remap(R& r, const Remap& m) {
    for (auto& f : recordFields<R>().fields)
      if (f.remap) f.remap(&r, m);
  }
};

template <class X>
struct Codec<std::vector<X>> {
  static constexpr const char* label = "list";
  static nlohmann::json schema() { return {{"anyOf", {{{"type", "array"}, {"items", schemaOf<X>()}}, {{"type", "null"}}}}}; }
  static void parse(std::vector<X>& out, const yaml::Node& n, LoadContext& ctx) {
    out.clear();
    if (n.IsNull()) return;
    if (!n.IsSequence()) {
      ctx.error(n, ctx.where() + " expects a list, got " + describeNode(n));
      return;
    }
    for (const auto& item : n) {
      out.emplace_back();
      Codec<X>::parse(out.back(), item, ctx);
    }
  }
  static nlohmann::json json(const std::vector<X>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& x : v) a.push_back(Codec<X>::json(x));
    return a;
  }
  static void remap(std::vector<X>& v, const Remap& m) {
    if constexpr (requires(X& x) { Codec<X>::remap(x, m); })
      for (auto& x : v) Codec<X>::remap(x, m);
  }
  static void stamp(std::vector<X>& v, const char* name) {
    if constexpr (requires(X& x) { Codec<X>::stamp(x, name); })
      for (auto& x : v) Codec<X>::stamp(x, name);
  }
};

// A value or none (a text that may be absent): null in files and checks.
template <class X>
struct Codec<std::optional<X>> {
  static constexpr const char* label = Codec<X>::label;
  static nlohmann::json schema() { return {{"anyOf", {schemaOf<X>(), {{"type", "null"}}}}}; }
  static void parse(std::optional<X>& out, const yaml::Node& n, LoadContext& ctx) {
    out.reset();
    if (n.IsNull()) return;
    Codec<X>::parse(out.emplace(), n, ctx);
  }
  static nlohmann::json json(const std::optional<X>& v) { return v ? Codec<X>::json(*v) : nlohmann::json(nullptr); }
};

template <class T, class C, class F>
FieldInfo makeField(std::string name, F C::*member, bool settable) {
  FieldInfo f;
  f.name = std::move(name);
  f.label = Codec<F>::label;
  f.schema = schemaOf<F>();
  f.settable = settable;
  f.parse = [member](void* obj, const yaml::Node& n, LoadContext& ctx) {
    Codec<F>::parse(static_cast<T*>(obj)->*member, n, ctx);
  };
  f.json = [member](const void* obj) { return Codec<F>::json(static_cast<const T*>(obj)->*member); };
  if constexpr (std::is_copy_constructible_v<F> && std::is_copy_assignable_v<F>)
    f.assign = [member](void* obj, const yaml::Node& n, LoadContext& ctx) {
      F& live = static_cast<T*>(obj)->*member;
      // The candidate lives on the heap: GCC 12 reports a copied std::optional on
      // the stack as maybe uninitialized.
      auto value = std::make_unique<F>(live);
      const int before = ctx.errors;
      Codec<F>::parse(*value, n, ctx);
      if (ctx.errors != before) return false;
      live = std::move(*value);
      return true;
    };
  if constexpr (requires(F& v, const Remap& m) { Codec<F>::remap(v, m); })
    f.remap = [member](void* obj, const Remap& m) { Codec<F>::remap(static_cast<T*>(obj)->*member, m); };
  if constexpr (requires(F& v, const char* s) { Codec<F>::stamp(v, s); })
    f.stamp = [member](void* obj, const char* s) { Codec<F>::stamp(static_cast<T*>(obj)->*member, s); };
  f.type = typeid(F);
  f.address = [member](const void* obj) -> const void* { return &(static_cast<const T*>(obj)->*member); };
  return f;
}

}  // namespace dread
