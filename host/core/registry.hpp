#pragma once
// Reflection. Every component class registers its type name, its fields under
// the names scene files use, and its public operations. The scene loader,
// `dread check`, scenario calls and field checks, scene events, button bindings
// and animation events all go through here.
//
//   DREAD_REGISTER(FuseMission) {
//     r.fields(DREAD_NAMED(Self, textObj))          // set by scene files
//      .state(DREAD_NAMED(Self, fuse))              // readable, not set by scenes
//      .op(DREAD_NAMED(Self, GetThoseFuses))
//      .op(DREAD_NAMED(Self, setText, "SetText"));  // a scene name unlike the member's
//   }
//
// Every name is written once, by DREAD_NAMED (member.hpp), which also carries a
// field's notes for editors: DREAD_NAMED(Self, speed).help("...").required().
//
// This header is what a behaviour file reads: a field record is its name, the
// member's place and a pointer to the codec of the member's type, and the codecs
// themselves (parsers, JSON, schemas) are compiled once in host/core/codecs.cpp.
// Tools that read or show values include host/core/codec.hpp.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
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
  struct Table {
    const char* names[n];
    int64_t values[n];
  };
  static constexpr Table table = [] {
    Table t{};
    for (size_t i = 0; i < n; ++i) {
      t.names[i] = EnumNames<E>::values[i].first;
      t.values[i] = static_cast<int64_t>(EnumNames<E>::values[i].second);
    }
    return t;
  }();
  static const FieldCodec* get() {
    static const EnumShape shape{&typeid(E), valueOps<E>(), table.names, table.values, n,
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
  std::unique_ptr<Behaviour> (*clone)(const Behaviour&) = nullptr;  // null: not copyable
  // The registered class's own address for a component of it: fields are reached
  // through it, so a class need not list Behaviour as its first base.
  void* (*self)(Behaviour&) = [](Behaviour& b) -> void* { return &b; };
  FieldSet fields;
  std::vector<OpInfo> ops;
  std::vector<StaticInfo> statics;
  std::vector<std::string> searchedTags;  // tags it looks for in the scene (by search or by ray)
  // A component it needs on an object of the scene bearing a tag (the camera
  // controller on the main camera), which `dread check` requires.
  struct TaggedNeed {
    std::string tag, component;
  };
  std::vector<TaggedNeed> taggedNeeds;
  // The starts of the names of objects it makes in code while it runs (no scene file
  // shows them), so `dread check` takes a playtest's path to one as found.
  std::vector<std::string> madeObjects;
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
  bool describe(const TypeInfo& t, const char* text);
  std::vector<const TypeInfo*> all() const;  // sorted by name
  std::vector<std::string> names() const;    // sorted, for "unknown ..." messages

  // Stamps field names on a new component's references.
  static void stampFields(Behaviour& b);

  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry();

 private:
  Registry();
  struct Tables;  // by name and by C++ type (registry.cpp)
  std::unique_ptr<Tables> tables_;
};

// Euler angles in degrees as rotations are written: about z, then x, then y.
glm::quat eulerDegrees(glm::vec3 degrees);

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

// ---- what the templates below hand to registry.cpp ------------------------------
// Out of line, so that a registering file compiles little more than the pointers.

struct TypeMaking {
  const char* name;
  const char* source;
  uint32_t hooks;
  const std::type_info* cpp;
  std::unique_ptr<Behaviour> (*create)();
  std::unique_ptr<Behaviour> (*clone)(const Behaviour&);
  void* (*self)(Behaviour&);
};
TypeInfo& addType(const TypeMaking& m);

struct FieldMaking {
  const char* name;
  bool settable;
  const FieldNotes* notes;
  const FieldCodec* codec;
  const std::type_info* type;
  void* (*at)(const FieldInfo& self, void* obj);
  const void* member;  // the member pointer's bytes
  size_t memberSize;
};
FieldInfo& addField(FieldSet& s, const FieldMaking& m);
void addOp(TypeInfo& t, const char* name, ArgKind arg, void (*invoke)(const OpInfo&, Behaviour&, const OpArg&),
           const void* fn, size_t fnSize);
void addStatic(TypeInfo& t, const char* name, void* counter, const FieldCodec* codec, const void* (*value)(void*));
void addComputed(TypeInfo& t, const char* name, const FieldCodec* codec, const char* help);

template <class T, class F>
void* memberAt(const FieldInfo& f, void* obj) {
  F T::*m;
  std::memcpy(&m, f.member, sizeof m);
  return &(static_cast<T*>(obj)->*m);
}

// T is the class registered; C the class that declares the member (T or a base).
template <class T, class C, class F>
void addMember(FieldSet& s, const Member<C, F>& m, bool settable) {
  F T::*p = m.ptr;
  static_assert(sizeof p <= sizeof FieldInfo::member);
  addField(s, {m.name, settable, &m.notes, codecOf<F>(), &typeid(F), &memberAt<T, F>, &p, sizeof p});
}

// The argument kinds of operations, and how each is passed.
template <class A>
struct OpKind;
template <>
struct OpKind<void> {
  static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct OpKind<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static const std::string& of(const OpArg& a) { return a.s; }
};
template <>
struct OpKind<const std::string&> : OpKind<std::string> {};
template <>
struct OpKind<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float of(const OpArg& a) { return a.f; }
};
template <>
struct OpKind<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool of(const OpArg& a) { return a.b; }
};
template <>
struct OpKind<int32_t> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int32_t of(const OpArg& a) { return a.i; }
};
template <>
struct OpKind<GameObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static GameObject* of(const OpArg& a) { return a.object; }
};

template <class T, class P, class A>
void invokeOp(const OpInfo& o, Behaviour& b, const OpArg& a) {
  P fn;
  std::memcpy(&fn, o.fn, sizeof fn);
  if constexpr (std::is_void_v<A>)
    (static_cast<T&>(b).*fn)();
  else
    (static_cast<T&>(b).*fn)(OpKind<A>::of(a));
}

template <class T>
class Reflect {
 public:
  explicit Reflect(TypeInfo& t) : t_(t) {}
  // A field that scene files set: r.field(DREAD_NAMED(Self, speed)).
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& field(const Member<C, F>& m) {
    addMember<T>(t_.fields, m, true);
    return *this;
  }
  // Internal state: readable by scenario checks, refused in scene files.
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  Reflect& state(const Member<C, F>& m) {
    addMember<T>(t_.fields, m, false);
    return *this;
  }
  // A value the class computes, readable by scenario checks like state:
  // r.reads<&AudioSource::isPlaying>("isPlaying", "whether a clip is playing").
  template <auto Getter>
  Reflect& reads(const char* name, const char* help = nullptr) {
    using V = std::remove_cvref_t<decltype((std::declval<const T&>().*Getter)())>;
    static const ComputedShape shape{
        codecOf<V>(), [](const void* obj) -> void* { return new V((static_cast<const T*>(obj)->*Getter)()); },
        [](void* v) { delete static_cast<V*>(v); }};
    addComputed(t_, name, computedCodec(shape), help);
    return *this;
  }
  // A public operation, callable by name from events, buttons and playtests. It
  // takes nothing, a text, a number, a bool, an integer or a scene object (the
  // use action's PickUpItem).
  template <class Fn, class C>
    requires std::is_base_of_v<C, T>
  Reflect& op(const Member<C, Fn>& m) {
    return opNamed(m.name, static_cast<Fn T::*>(m.ptr));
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
  Reflect& shared(const char* name, RunStatic<V>& counter) {
    addStatic(t_, name, &counter, codecOf<V>(), [](void* c) -> const void* { return &static_cast<RunStatic<V>*>(c)->value(); });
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
  // A component the class cannot work without on an object bearing `tag`: `dread
  // check` reports a scene that holds the class but no such object, as it does an
  // unset required field.
  Reflect& needsTagged(std::string tag, std::string component) {
    t_.taggedNeeds.push_back({std::move(tag), std::move(component)});
    return *this;
  }
  // Objects it makes in code while it runs, by the start of their names (see madeObjects).
  Reflect& makesObjects(std::string namePrefix) {
    t_.madeObjects.push_back(std::move(namePrefix));
    return *this;
  }
  // One line for the generated reference: what the component is for.
  Reflect& describe(std::string text) {
    t_.description = std::move(text);
    return *this;
  }
  TypeInfo& info() { return t_; }

 private:
  template <class A, class P>
  Reflect& opOf(const char* name, P fn) {
    static_assert(sizeof fn <= sizeof OpInfo::fn);
    addOp(t_, name, OpKind<A>::kind, &invokeOp<T, P, A>, &fn, sizeof fn);
    return *this;
  }
  Reflect& opNamed(const char* name, void (T::*fn)()) { return opOf<void>(name, fn); }
  Reflect& opNamed(const char* name, void (T::*fn)(std::string)) { return opOf<std::string>(name, fn); }
  Reflect& opNamed(const char* name, void (T::*fn)(const std::string&)) { return opOf<const std::string&>(name, fn); }
  Reflect& opNamed(const char* name, void (T::*fn)(float)) { return opOf<float>(name, fn); }
  Reflect& opNamed(const char* name, void (T::*fn)(bool)) { return opOf<bool>(name, fn); }
  Reflect& opNamed(const char* name, void (T::*fn)(int32_t)) { return opOf<int32_t>(name, fn); }
  Reflect& opNamed(const char* name, void (T::*fn)(GameObject*)) { return opOf<GameObject*>(name, fn); }

  TypeInfo& t_;
};

template <class T>
TypeInfo& registerType(const char* name, void (*describe)(Reflect<T>&), const char* source = "") {
  static_assert(std::is_base_of_v<Behaviour, T>);
  std::unique_ptr<Behaviour> (*clone)(const Behaviour&) = nullptr;
  if constexpr (std::is_copy_constructible_v<T>)
    clone = [](const Behaviour& b) { return std::unique_ptr<Behaviour>(new T(static_cast<const T&>(b))); };
  TypeInfo& added = addType({name, source, hookMask<T>(), &typeid(T), [] { return std::unique_ptr<Behaviour>(new T()); },
                             clone, [](Behaviour& b) -> void* { return static_cast<T*>(&b); }});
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
    addMember<T>(s_, m, true);
    return *this;
  }
  template <class F>
  RecordReflect& state(const Member<T, F>& m) {
    addMember<T>(s_, m, false);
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

