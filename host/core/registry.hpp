#pragma once
// Reflection. Every component class registers its type name, its fields under
// the names scene files use, and its public operations. The scene loader,
// `dread check`, scenario calls and field checks, scene events, button bindings
// and animation events all go through here.
//
//   DREAD_REGISTER(FuseMission) {
//     r.fields(DREAD_NAMED(Self, textObj))          // set by scene files
//      .state(DREAD_NAMED(Self, fuse))              // readable, not set by scenes
//      .op(DREAD_NAMED(Self, GetThoseFuses));
//   }
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/family.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/ops.hpp"
#include "host/core/run_static.hpp"
#include "host/core/yaml.hpp"

namespace dread {

class LoadContext;
class Remap;


struct FieldInfo {
  std::string name;
  std::string label;  // what a scene writes there, for messages
  bool settable = true;
  bool namesScene = false;  // a text that names a scene of the build manifest
  nlohmann::json schema;  // JSON Schema of the value, for editors and the reference
  std::function<void(void* obj, const yaml::Node&, LoadContext&)> parse;
  // As parse, but all or nothing: the field keeps its value when the codec reports an error.
  std::function<bool(void* obj, const yaml::Node&, LoadContext&)> assign;
  std::function<nlohmann::json(const void* obj)> json;
  std::function<void(void* obj, const Remap&)> remap;
  std::function<void(void* obj, const char* name)> stamp;
  // The member itself and its C++ type, for tools that need the value and not
  // its text (a playtest step that writes a texture out).
  std::type_index type = typeid(void);
  std::function<const void*(const void* obj)> address;
};

struct FieldSet {
  std::vector<FieldInfo> fields;
  const FieldInfo* find(std::string_view n) const;
  std::string names() const;  // "a, b, c" for messages
  std::vector<std::string> settableNames() const;
  std::vector<std::string> allNames() const;  // state too
};

// A class-wide counter that a class shows to playtests (`expect: {static: ...}`).
struct StaticInfo {
  std::string name;
  std::function<nlohmann::json()> read;
};

struct TypeInfo {
  std::string name;
  std::string description;  // one line, given beside the registration
  std::string source;       // the file that registers it
  uint32_t hooks = kHookAll;
  std::type_index cpp = typeid(void);
  std::function<std::unique_ptr<Behaviour>()> create;
  std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone;
  // The registered class's own address for a component of it: fields are reached
  // through it, so a class need not list Behaviour as its first base.
  void* (*self)(Behaviour&) = [](Behaviour& b) -> void* { return &b; };
  FieldSet fields;
  std::vector<OpInfo> ops;
  std::vector<StaticInfo> statics;
  std::vector<std::string> searchedTags;  // tags it looks for in the scene (by search or by ray)
  bool has(Hook h) const { return (hooks & h) != 0; }
  const OpInfo* op(std::string_view n) const;
  const OpInfo* op(std::string_view n, ArgKind k) const;
  std::string opNames() const;
  std::vector<std::string> opList() const;
};

class Registry {
 public:
  static Registry& get();
  TypeInfo& add(TypeInfo t);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  const TypeInfo& forObject(const Behaviour& b);  // registered type, or a generic one
  // Gives a registered type its one-line description (DREAD_DESCRIBE). True, for
  // the static that the macro initialises.
  bool describe(const TypeInfo& t, std::string text);
  std::vector<const TypeInfo*> all() const;       // sorted by name
  std::vector<std::string> names() const;         // sorted, for "unknown ..." messages

  // Stamps field names on a new component's references.
  static void stampFields(Behaviour& b);

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
  std::map<std::type_index, std::unique_ptr<TypeInfo>> generic_;
};

// ---- live edits ----------------------------------------------------------------

// A value for a field, as an inspector gives it: read by the field's codec just as
// the same value in a scene file would be, so enumerations take their names,
// references and templates take paths (resolved in the live scene, "." for the
// component's own object), assets their names, rotations Euler degrees and
// colours three or four channels.
using FieldValue = std::variant<bool, int32_t, float, std::string, glm::vec2, glm::vec3, glm::vec4>;

// Sets a field of a live component. False (with the reason in `error`) for a
// field the type does not have, one kept by the behaviour itself, or a value its
// codec refuses; the field then keeps its value.
bool setField(Behaviour& b, std::string_view field, const FieldValue& value, std::string* error = nullptr);

// ---- value codecs: how a field's C++ type is read from a scene file ----------

template <class F, class = void>
struct Codec;  // specialised in codec.hpp

template <class T>
class FieldBuilder;

// T is the class registered; C the class that declares the member (T or a base).
template <class T, class C, class F>
FieldInfo makeField(std::string name, F C::*member, bool settable);

// Which hooks a class overrides: a hook whose member pointer still has the base
// class type is the base's empty one.
template <class T>
constexpr uint32_t hookMask() {
  uint32_t m = 0;
#define DREAD_HOOK_BIT(fn, bit) \
  if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Behaviour::fn)>) m |= bit;
  DREAD_HOOK_BIT(awake, kHookAwake)
  DREAD_HOOK_BIT(onEnable, kHookOnEnable)
  DREAD_HOOK_BIT(start, kHookStart)
  DREAD_HOOK_BIT(fixedUpdate, kHookFixedUpdate)
  DREAD_HOOK_BIT(update, kHookUpdate)
  DREAD_HOOK_BIT(lateUpdate, kHookLateUpdate)
  DREAD_HOOK_BIT(onDisable, kHookOnDisable)
  DREAD_HOOK_BIT(onDestroy, kHookOnDestroy)
  DREAD_HOOK_BIT(onTriggerEnter, kHookTriggerEnter)
  DREAD_HOOK_BIT(onTriggerStay, kHookTriggerStay)
  DREAD_HOOK_BIT(onTriggerExit, kHookTriggerExit)
#undef DREAD_HOOK_BIT
  return m;
}

template <class T>
class Reflect {
 public:
  explicit Reflect(TypeInfo& t) : t_(t) {}
  // A field that scene files set.
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& field(std::string name, F C::*member) {
    t_.fields.fields.push_back(makeField<T>(std::move(name), member, true));
    return *this;
  }
  // Internal state: readable by scenario checks, refused in scene files.
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& state(std::string name, F C::*member) {
    t_.fields.fields.push_back(makeField<T>(std::move(name), member, false));
    return *this;
  }
  // The same, for a member named once (DREAD_NAMED, or a family's row).
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& field(const Member<C, F>& m) {
    return field(m.name, m.ptr);
  }
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& state(const Member<C, F>& m) {
    return state(m.name, m.ptr);
  }
  template <class Fn, class C>
    requires std::is_base_of_v<C, T>
  Reflect& op(const Member<C, Fn>& m) {
    return op(m.name, static_cast<Fn T::*>(m.ptr));
  }
  template <class... M>
  Reflect& fields(const M&... ms) {
    (field(ms), ...);
    return *this;
  }
  template <class... M>
  Reflect& states(const M&... ms) {
    (state(ms), ...);
    return *this;
  }
  template <class... M>
  Reflect& ops(const M&... ms) {
    (op(ms), ...);
    return *this;
  }
  // A class-wide counter, readable by playtests as "Type.name".
  template <class V>
  Reflect& shared(std::string name, RunStatic<V>& counter) {
    t_.statics.push_back({std::move(name), [&counter] { return nlohmann::json(static_cast<V>(counter)); }});
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)()) {
    t_.ops.push_back({std::move(name), ArgKind::None,
                      [fn](Behaviour& b, const OpArg&) { (static_cast<T&>(b).*fn)(); }});
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)(std::string)) {
    t_.ops.push_back({std::move(name), ArgKind::String,
                      [fn](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*fn)(a.s); }});
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)(const std::string&)) {
    t_.ops.push_back({std::move(name), ArgKind::String,
                      [fn](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*fn)(a.s); }});
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)(float)) {
    t_.ops.push_back({std::move(name), ArgKind::Float,
                      [fn](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*fn)(a.f); }});
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)(bool)) {
    t_.ops.push_back({std::move(name), ArgKind::Bool,
                      [fn](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*fn)(a.b); }});
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)(int32_t)) {
    t_.ops.push_back({std::move(name), ArgKind::Int,
                      [fn](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*fn)(a.i); }});
    return *this;
  }
  // An operation that receives a scene object (the use action's PickUpItem).
  Reflect& op(std::string name, void (T::*fn)(GameObject*)) {
    t_.ops.push_back({std::move(name), ArgKind::Object,
                      [fn](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*fn)(a.object); }});
    return *this;
  }
  // A text field that names a scene: `dread check` looks it up in the build manifest.
  template <class C>
    requires std::is_base_of_v<C, T>
  Reflect& sceneName(std::string name, std::string C::*member) {
    field(std::move(name), member);
    t_.fields.fields.back().namesScene = true;
    return *this;
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  Reflect& sceneName(const Member<C, std::string>& m) {
    return sceneName(m.name, m.ptr);
  }
  // An operation whose text argument names a scene (a level-select button's).
  template <class Fn, class C>
    requires std::is_base_of_v<C, T>
  Reflect& sceneOp(const Member<C, Fn>& m) {
    op(m);
    t_.ops.back().argNamesScene = true;
    return *this;
  }
  // A tag the class looks for among the scene's objects: `dread check` warns of
  // a scene that holds the class but no object bearing the tag.
  Reflect& searchesTag(std::string tag) {
    t_.searchedTags.push_back(std::move(tag));
    return *this;
  }
  // One line for the generated reference: what the component is for.
  Reflect& describe(std::string text) {
    t_.description = std::move(text);
    return *this;
  }
  TypeInfo& info() { return t_; }

 private:
  TypeInfo& t_;
};

template <class T>
TypeInfo& registerType(std::string name, void (*describe)(Reflect<T>&), const char* source = "") {
  static_assert(std::is_base_of_v<Behaviour, T>);
  TypeInfo t;
  t.name = std::move(name);
  t.source = source;
  t.hooks = hookMask<T>();
  t.cpp = typeid(T);
  t.create = [] { return std::unique_ptr<Behaviour>(new T()); };
  t.self = [](Behaviour& b) -> void* { return static_cast<T*>(&b); };
  if constexpr (std::is_copy_constructible_v<T>)
    t.clone = [](const Behaviour& b) { return std::unique_ptr<Behaviour>(new T(static_cast<const T&>(b))); };
  TypeInfo& added = Registry::get().add(std::move(t));
  Reflect<T> r(added);
  describe(r);
  return added;
}

// Fields of a plain record (a struct edited inside a behaviour's field, such as a
// list entry). A record declares `static void reflect(RecordReflect<Self>&)`.
template <class T>
class RecordReflect {
 public:
  explicit RecordReflect(FieldSet& s) : s_(s) {}
  template <class F>
  RecordReflect& field(std::string name, F T::*member) {
    s_.fields.push_back(makeField<T>(std::move(name), member, true));
    return *this;
  }
  template <class F>
  RecordReflect& state(std::string name, F T::*member) {
    s_.fields.push_back(makeField<T>(std::move(name), member, false));
    return *this;
  }
  template <class F>
  RecordReflect& field(const Member<T, F>& m) {
    return field(m.name, m.ptr);
  }

 private:
  FieldSet& s_;
};
template <class T>
const FieldSet& recordFields() {
  static const FieldSet set = [] {
    FieldSet s;
    RecordReflect<T> r(s);
    T::reflect(r);
    return s;
  }();
  return set;
}

}  // namespace dread

// The body that follows registers the fields and operations of Type through
// `r`; inside it `Self` is Type, so `r.fields(DREAD_NAMED(Self, textObj))`.
#define DREAD_REGISTER_AS(Type, Name)                                                   \
  namespace {                                                                           \
  struct dread_describe_##Type {                                                        \
    using Self = Type;                                                                  \
    static void describe(::dread::Reflect<Type>& r);                                    \
  };                                                                                    \
  [[maybe_unused]] const ::dread::TypeInfo& dread_registered_##Type =                   \
      ::dread::registerType<Type>(Name, &dread_describe_##Type::describe, __FILE__);              \
  }                                                                                     \
  void dread_describe_##Type::describe([[maybe_unused]] ::dread::Reflect<Type>& r)
#define DREAD_REGISTER(Type) DREAD_REGISTER_AS(Type, #Type)

// What a registered type is for, in one line, written beside its registration
// (after a family's registering macro too); `dread describe` and
// docs/components.md show it. In the file that registers Type, with no ';':
//   DREAD_DESCRIBE(FuseMission, "Counts the fuses left ...")
#define DREAD_DESCRIBE(Type, text)                                                                        \
  namespace {                                                                                             \
  [[maybe_unused]] const bool dread_described_##Type = ::dread::Registry::get().describe(dread_registered_##Type, text); \
  }

#include "host/core/codec.hpp"
