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
//
// This header is what a behaviour file reads: a field record is its name, the
// member's place and a pointer to the codec of the member's type, and the codecs
// themselves (parsers, JSON, schemas) are compiled once in host/core/codecs.cpp.
// Tools that read or show values include host/core/codec.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/event.hpp"
#include "host/core/family.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/member.hpp"
#include "host/core/ops.hpp"
#include "host/core/prefab.hpp"
#include "host/core/run_static.hpp"

namespace dread {

namespace yaml {
class Node;
}
class LoadContext;
class Remap;
struct Asset;
struct FieldCodec;  // codec.hpp: the functions that read, show and copy one C++ type
struct FieldSet;

// ---- codecs, as a behaviour file sees them: a pointer per C++ type ------------

// How a value of some C++ type is copied, for edits that keep the old value when
// the new one is refused. Null for a type that cannot be copied.
struct ValueOps {
  void* (*copy)(const void* value);        // a new copy on the heap
  void (*moveInto)(void* dst, void* src);  // *dst = std::move(*src)
  void (*destroy)(void* value);            // of a copy
};
template <class F>
inline constexpr ValueOps kValueOps{
    [](const void* v) -> void* { return new F(*static_cast<const F*>(v)); },
    [](void* d, void* s) { *static_cast<F*>(d) = std::move(*static_cast<F*>(s)); },
    [](void* v) { delete static_cast<F*>(v); }};
template <class F>
constexpr const ValueOps* valueOps() {
  if constexpr (std::is_copy_constructible_v<F> && std::is_copy_assignable_v<F>)
    return &kValueOps<F>;
  else
    return nullptr;
}

// The codec of F. The built-in value types have theirs in host/core/codecs.cpp;
// a type with a codec of its own declares it with DREAD_CODEC(Type) beside the
// type and defines it with DREAD_DEFINE_CODEC (codec.hpp) in a .cpp of host/.
// Lists, optional values, references, assets, enumerations (EnumNames) and
// records (a static `reflect`) get theirs from the shapes below.
template <class F>
struct CodecFor {
  static const FieldCodec* get();
};
template <class F>
const FieldCodec* codecOf() {
  return CodecFor<F>::get();
}

// Enumerations name their values: specialise EnumNames<E> with
//   static constexpr std::pair<const char*, E> values[] = {{"XZ", E::XZ}, ...};
template <class E>
struct EnumNames;
template <class T>
class RecordReflect;
template <class T>
struct AssetKind;  // assets.hpp

template <class F>
concept Record = requires(RecordReflect<F>& r) { F::reflect(r); };
template <class F>
concept NamedEnum = std::is_enum_v<F> && requires { EnumNames<F>::values; };
template <class F>
concept AssetPtr = std::is_pointer_v<F> && std::is_base_of_v<Asset, std::remove_cv_t<std::remove_pointer_t<F>>>;

// What the shared codecs of codecs.cpp need to know of one C++ type.
struct ListShape {
  const std::type_info* type;
  const FieldCodec* item;
  const ValueOps* ops;
  size_t (*size)(const void* list);
  void (*clear)(void* list);
  void* (*grow)(void* list);  // a new default element at the end
  void* (*at)(void* list, size_t i);
};
struct OptionalShape {
  const std::type_info* type;
  const FieldCodec* item;
  const ValueOps* ops;
  const void* (*get)(const void* v);  // null when empty
  void (*reset)(void* v);
  void* (*emplace)(void* v);
};
struct RefShape {
  const std::type_info* type;
  const std::type_info* target;               // what the reference points at
  const Behaviour* (*find)(const GameObject&);  // the component on an object; null for objects
  const ValueOps* ops;
};
struct AssetShape {
  const std::type_info* type;
  const std::type_info* kind;
  const char* label;
  const ValueOps* ops;
  const Asset* (*read)(const void* v);
  void (*write)(void* v, const Asset* a);
};
struct EnumShape {
  const std::type_info* type;
  const ValueOps* ops;
  const char* const* names;
  const int64_t* values;
  size_t count;
  int64_t (*read)(const void* v);
  void (*write)(void* v, int64_t value);
};
struct ComputedShape {  // a value a class computes, shown to checks (see Reflect::reads)
  const FieldCodec* item;
  void* (*make)(const void* obj);  // the value now, on the heap
  void (*destroy)(void* value);
};
struct RecordShape {
  const std::type_info* type;
  const ValueOps* ops;
  const FieldSet& (*fields)();
};
const FieldCodec* listCodec(const ListShape& s);  // each keeps its shape, a static of the caller
const FieldCodec* optionalCodec(const OptionalShape& s);
const FieldCodec* refCodec(const RefShape& s);
const FieldCodec* assetCodec(const AssetShape& s);
const FieldCodec* enumCodec(const EnumShape& s);
const FieldCodec* recordCodec(const RecordShape& s);
const FieldCodec* computedCodec(const ComputedShape& s);

template <class X>
struct CodecFor<std::vector<X>> {
  using V = std::vector<X>;
  static const FieldCodec* get() {
    static const ListShape shape{
        &typeid(V), codecOf<X>(), valueOps<V>(), [](const void* l) { return static_cast<const V*>(l)->size(); },
        [](void* l) { static_cast<V*>(l)->clear(); },
        [](void* l) -> void* { return &static_cast<V*>(l)->emplace_back(); },
        [](void* l, size_t i) -> void* { return &(*static_cast<V*>(l))[i]; }};
    static const FieldCodec* c = listCodec(shape);
    return c;
  }
};
template <class X>
struct CodecFor<std::optional<X>> {
  using V = std::optional<X>;
  static const FieldCodec* get() {
    static const OptionalShape shape{
        &typeid(V), codecOf<X>(), valueOps<V>(),
        [](const void* v) -> const void* { return *static_cast<const V*>(v) ? &**static_cast<const V*>(v) : nullptr; },
        [](void* v) { static_cast<V*>(v)->reset(); }, [](void* v) -> void* { return &static_cast<V*>(v)->emplace(); }};
    static const FieldCodec* c = optionalCodec(shape);
    return c;
  }
};
template <class T>
struct CodecFor<Ref<T>> {
  static const FieldCodec* get() {
    static const RefShape shape{&typeid(Ref<T>), &typeid(T), find(), valueOps<Ref<T>>()};
    static const FieldCodec* c = refCodec(shape);
    return c;
  }
  static constexpr auto find() -> const Behaviour* (*)(const GameObject&) {
    if constexpr (std::is_same_v<T, GameObject>)
      return nullptr;
    else
      return [](const GameObject& o) -> const Behaviour* { return o.get<T>(); };
  }
};
template <class A>
  requires AssetPtr<A>
struct CodecFor<A> {
  using T = std::remove_cv_t<std::remove_pointer_t<A>>;
  static const FieldCodec* get() {
    static const AssetShape shape{&typeid(A), &typeid(T), AssetKind<T>::label, valueOps<A>(),
                                  [](const void* v) -> const Asset* { return *static_cast<const A*>(v); },
                                  [](void* v, const Asset* a) { *static_cast<A*>(v) = const_cast<A>(static_cast<const T*>(a)); }};
    static const FieldCodec* c = assetCodec(shape);
    return c;
  }
};
template <class E>
  requires NamedEnum<E>
struct CodecFor<E> {
  static constexpr size_t n = std::size(EnumNames<E>::values);
  static constexpr std::array<const char*, n> names = [] {
    std::array<const char*, n> a{};
    for (size_t i = 0; i < n; ++i) a[i] = EnumNames<E>::values[i].first;
    return a;
  }();
  static constexpr std::array<int64_t, n> values = [] {
    std::array<int64_t, n> a{};
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<int64_t>(EnumNames<E>::values[i].second);
    return a;
  }();
  static const FieldCodec* get() {
    static const EnumShape shape{&typeid(E), valueOps<E>(), names.data(), values.data(), n,
                                 [](const void* v) { return static_cast<int64_t>(*static_cast<const E*>(v)); },
                                 [](void* v, int64_t x) { *static_cast<E*>(v) = static_cast<E>(x); }};
    static const FieldCodec* c = enumCodec(shape);
    return c;
  }
};
template <class T>
const FieldSet& recordFields();
template <class R>
  requires Record<R>
struct CodecFor<R> {
  static const FieldCodec* get() {
    static const RecordShape shape{&typeid(R), valueOps<R>(), &recordFields<R>};
    static const FieldCodec* c = recordCodec(shape);
    return c;
  }
};

}  // namespace dread

// Declares that Type has a codec of its own, defined once in a .cpp with
// DREAD_DEFINE_CODEC (codec.hpp). At namespace scope outside any namespace:
//   DREAD_CODEC(dread::KeyCode);
#define DREAD_CODEC(Type) \
  template <>             \
  const ::dread::FieldCodec* ::dread::CodecFor<Type>::get()

// The built-in value types (codecs.cpp).
DREAD_CODEC(int32_t);
DREAD_CODEC(float);
DREAD_CODEC(bool);
DREAD_CODEC(std::string);
DREAD_CODEC(glm::vec2);
DREAD_CODEC(glm::vec3);
DREAD_CODEC(glm::vec4);
DREAD_CODEC(glm::quat);
DREAD_CODEC(dread::Prefab);
DREAD_CODEC(dread::Event);

namespace dread {

// ---- field records -------------------------------------------------------------

struct FieldInfo {
  std::string name;
  bool settable = true;
  bool namesScene = false;  // a text that names a scene of the build manifest
  FieldNotes notes;
  const FieldCodec* codec = nullptr;
  // The member's C++ type, for tools that need the value and not its text (a
  // playtest step that writes a texture out).
  std::type_index type = typeid(void);

  // What a scene writes there, for messages ("integer", "object path").
  const char* label() const;
  // The member itself in `obj` (the registered class's own address, or a record's).
  void* value(void* obj) const { return at(*this, obj); }
  const void* address(const void* obj) const { return at(*this, const_cast<void*>(obj)); }
  void parse(void* obj, const yaml::Node& n, LoadContext& ctx) const;
  // As parse, but all or nothing: the field keeps its value when the codec reports
  // an error. False then; also for a type that cannot be copied (see editable).
  bool assign(void* obj, const yaml::Node& n, LoadContext& ctx) const;
  bool editable() const;
  void remap(void* obj, const Remap& m) const;  // for copies of templates
  void stamp(void* obj) const;                  // names the references it holds after the field

  // The member pointer, kept as bytes, and the function that applies it.
  void* (*at)(const FieldInfo& self, void* obj) = nullptr;
  alignas(std::max_align_t) unsigned char member[2 * sizeof(void*)] = {};
};

struct FieldSet {
  std::vector<FieldInfo> fields;
  const FieldInfo* find(std::string_view n) const;
  std::string names() const;  // "a, b, c" for messages
  std::vector<std::string> settableNames() const;
  std::vector<std::string> allNames() const;  // state too
};

template <class T, class F>
void* memberAt(const FieldInfo& f, void* obj) {
  F T::*m;
  std::memcpy(&m, f.member, sizeof m);
  return &(static_cast<T*>(obj)->*m);
}

// T is the class registered; C the class that declares the member (T or a base).
template <class T, class C, class F>
FieldInfo makeField(const Member<C, F>& m, bool settable) {
  FieldInfo f;
  f.name = m.name;
  f.settable = settable;
  f.notes = m.notes;
  f.codec = codecOf<F>();
  f.type = typeid(F);
  F T::*p = m.ptr;
  static_assert(sizeof p <= sizeof f.member);
  std::memcpy(f.member, &p, sizeof p);
  f.at = &memberAt<T, F>;
  return f;
}

// A class-wide counter that a class shows to playtests (`expect: {static: ...}`).
struct StaticInfo {
  std::string name;
  void* counter = nullptr;
  const FieldCodec* codec = nullptr;
  const void* (*value)(void* counter) = nullptr;
};

struct TypeInfo {
  std::string name;
  std::string description;  // one line, given beside the registration
  std::string source;       // the file that registers it
  uint32_t hooks = kHookAll;
  std::type_index cpp = typeid(void);
  std::unique_ptr<Behaviour> (*create)() = nullptr;
  std::unique_ptr<Behaviour> (*clone)(const Behaviour&) = nullptr;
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

// Euler angles in degrees as rotations are written: about z, then x, then y.
glm::quat eulerDegrees(glm::vec3 degrees);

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
  // A field that scene files set: r.field(DREAD_NAMED(Self, speed)).
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& field(const Member<C, F>& m) {
    t_.fields.fields.push_back(makeField<T>(m, true));
    return *this;
  }
  // Internal state: readable by scenario checks, refused in scene files.
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& state(const Member<C, F>& m) {
    t_.fields.fields.push_back(makeField<T>(m, false));
    return *this;
  }
  // A value the class computes, readable by scenario checks like state:
  // r.reads<&AudioSource::isPlaying>("isPlaying").
  template <auto Getter>
  Reflect& reads(const char* name) {
    using V = std::remove_cvref_t<decltype((std::declval<const T&>().*Getter)())>;
    static const ComputedShape shape{
        codecOf<V>(), [](const void* obj) -> void* { return new V((static_cast<const T*>(obj)->*Getter)()); },
        [](void* v) { delete static_cast<V*>(v); }};
    FieldInfo f;
    f.name = name;
    f.settable = false;
    f.codec = computedCodec(shape);
    f.at = [](const FieldInfo&, void* obj) { return obj; };
    t_.fields.fields.push_back(std::move(f));
    return *this;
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
    t_.statics.push_back({std::move(name), &counter, codecOf<V>(),
                          [](void* c) -> const void* { return &static_cast<RunStatic<V>*>(c)->value(); }});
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
  Reflect& sceneName(const Member<C, std::string>& m) {
    field(m);
    t_.fields.fields.back().namesScene = true;
    return *this;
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
  RecordReflect& field(const Member<T, F>& m) {
    s_.fields.push_back(makeField<T>(m, true));
    return *this;
  }
  template <class F>
  RecordReflect& state(const Member<T, F>& m) {
    s_.fields.push_back(makeField<T>(m, false));
    return *this;
  }
  template <class... M>
  RecordReflect& fields(const M&... ms) {
    (field(ms), ...);
    return *this;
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

