#pragma once
// How each field type is read from a scene file, shown as JSON, described as a
// schema and carried over when a template is copied: the FieldCodec tables that
// field records point at. The built-in types have theirs in codecs.cpp; a type
// with a codec of its own writes a Codec<Type> below and defines it once:
//
//   template <> struct dread::Codec<KeyCode> { label, parse, json, schema... };
//   DREAD_DEFINE_CODEC(KeyCode)   // in a .cpp; DREAD_CODEC(KeyCode) beside the type
//
// For the scene loader, the tools and the codec files; behaviour files read
// registry.hpp only.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/assets.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/core/yaml.hpp"

namespace dread {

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
  bool overbright = false;     // the colour being read may pass 1 (FieldNotes::overbright)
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
  void apply(RefBase& r) const {
    if (!r.isSet()) return;
    Handle h = map(r.handle());
    if (h == r.handle()) return;
    r.setObject(HandleTable::get(h));
  }
};

// The functions of one C++ type. `self` gives composite codecs (lists,
// references...) their shape; `value` is the member itself.
struct FieldCodec {
  const char* label = "";  // what a scene writes there, for messages
  const std::type_info* type = &typeid(void);
  const ValueOps* ops = nullptr;  // null: not editable live
  void (*parse)(const FieldCodec& self, void* value, const yaml::Node& n, LoadContext& ctx) = nullptr;
  nlohmann::json (*json)(const FieldCodec& self, const void* value) = nullptr;
  // JSON Schema of the value, for editors; a codec without one allows anything.
  nlohmann::json (*schema)(const FieldCodec& self) = nullptr;
  void (*remap)(const FieldCodec& self, void* value, const Remap& m) = nullptr;  // null: holds no reference
  void (*stamp)(const FieldCodec& self, void* value, const char* name) = nullptr;
  const void* shape = nullptr;  // a ListShape, RefShape... of registry.hpp
};

nlohmann::json fieldJson(const FieldInfo& f, const void* obj);
nlohmann::json fieldSchema(const FieldInfo& f);
nlohmann::json staticJson(const StaticInfo& s);
nlohmann::json codecSchema(const FieldCodec& c);

std::string describeNode(const yaml::Node& n);  // "'abc'", "a list", "a map"
std::string componentLabel(std::type_index t);  // registered name of a component type

nlohmann::json numbersSchema(int minItems, int maxItems);
nlohmann::json listenersSchema();
nlohmann::json fieldsSchema(const FieldSet& fields);  // settable fields as an object

// A reference to a scene object or to a component on one: a path from the scene
// root ("HUD/FuseLabel"), or "." for the component's own object.
GameObject* parseObjectRef(const yaml::Node& n, LoadContext& ctx);
nlohmann::json objectJson(const GameObject* o);

// Listeners: "Path/Type.Operation", or {call: "Path/Type.Operation", arg: value}.
// Resolves one with an argument of the given kind.
bool parseListener(Listener& out, const yaml::Node& n, LoadContext& ctx, bool allowDynamicFloat = false);
void parseEvent(Event& out, const yaml::Node& n, LoadContext& ctx, bool allowDynamicFloat);
nlohmann::json eventJson(const Event& e);
void remapEvent(Event& e, const Remap& m);

// Reads a map of fields into `obj` (a behaviour or a record).
// `skip` names a key that the caller reads itself ("enabled" of components).
void parseFields(void* obj, const FieldSet& fields, const yaml::Node& map, LoadContext& ctx,
                 const std::string& owner, const char* skip = nullptr);
nlohmann::json fieldsJson(const void* obj, const FieldSet& fields);

// A codec written by hand, as a struct of static functions on F: label,
// parse(F&, node, ctx), json(const F&), and optionally schema(), remap(F&, m),
// stamp(F&, name).
template <class F>
struct Codec;

template <class F>
FieldCodec makeCodec() {
  using C = Codec<F>;
  FieldCodec c;
  c.label = C::label;
  c.type = &typeid(F);
  c.ops = valueOps<F>();
  c.parse = [](const FieldCodec&, void* v, const yaml::Node& n, LoadContext& ctx) { C::parse(*static_cast<F*>(v), n, ctx); };
  c.json = [](const FieldCodec&, const void* v) -> nlohmann::json { return C::json(*static_cast<const F*>(v)); };
  if constexpr (requires { C::schema(); }) c.schema = [](const FieldCodec&) -> nlohmann::json { return C::schema(); };
  if constexpr (requires(F& v, const Remap& m) { C::remap(v, m); })
    c.remap = [](const FieldCodec&, void* v, const Remap& m) { C::remap(*static_cast<F*>(v), m); };
  if constexpr (requires(F& v, const char* s) { C::stamp(v, s); })
    c.stamp = [](const FieldCodec&, void* v, const char* s) { C::stamp(*static_cast<F*>(v), s); };
  return c;
}

}  // namespace dread

// Defines the codec that DREAD_CODEC(Type) declared, from Codec<Type>. In one .cpp.
#define DREAD_DEFINE_CODEC(Type)                                  \
  template <>                                                     \
  const ::dread::FieldCodec* ::dread::CodecFor<Type>::get() {     \
    static const ::dread::FieldCodec c = ::dread::makeCodec<Type>(); \
    return &c;                                                    \
  }
