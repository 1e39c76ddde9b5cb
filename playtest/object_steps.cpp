// Playtest steps that change objects directly, as a level designer would in an editor:
//   {at: 1, set: "Door/DoorScript.open", value: true}   a field, read as a scene file writes it
//   {at: 1, activate: Canvas/Dialog}  {at: 2, deactivate: Canvas/Dialog}
#include <memory>
#include <string>

#include "playtest/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"  // before codec.hpp, which it completes
#include "host/core/codec.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

struct Set;
void runSet(const Set& set, StepContext& ctx);

struct FieldTarget {
  std::string path, type, field;
};

// "PATH/Type.field", with the type and a field that scene files may set.
bool splitTarget(const yaml::Node& n, FieldTarget& t, const StepError& error) {
  const std::string text = values::text(n, "set", error);
  const size_t slash = text.rfind('/');
  const size_t dot = slash == std::string::npos ? std::string::npos : text.find('.', slash);
  if (dot == std::string::npos) {
    error(n, "set expects \"PATH/Type.field\", got '" + text + "'");
    return false;
  }
  t = {text.substr(0, slash), text.substr(slash + 1, dot - slash - 1), text.substr(dot + 1)};
  const TypeInfo* type = Registry::get().find(t.type);
  if (!type) {
    error(n, unknownName("component type", t.type, Registry::get().names()));
    return false;
  }
  const FieldInfo* f = type->fields.find(t.field);
  if (!f) {
    error(n, type->name + " has no field '" + t.field + "' (fields: " + type->fields.names() + ")" +
                 didYouMean(t.field, type->fields.settableNames()));
    return false;
  }
  if (!f->settable) {
    error(n, type->name + "." + t.field + " is state of the game, which scene files (and so this step) do not set");
    return false;
  }
  return true;
}

// The value is kept as written, in a tree of its own: the field's codec reads it
// when the step runs, since object paths in it name objects of that moment's scene.
struct Set {
  FieldTarget target;
  std::string text;  // "PATH/Type.field"
  std::shared_ptr<yaml::Document> value;
};

StepRun readSet(const yaml::Node& s, const StepError& error) {
  Set set;
  splitTarget(s["set"], set.target, error);
  set.text = s["set"].Scalar();
  if (!s["value"]) error(s, "a set step needs 'value', written as a scene file writes the field");
  set.value = std::make_shared<yaml::Document>();
  set.value->setRoot(set.value->copy(s["value"]));
  return [set = std::move(set)](StepContext& ctx) { runSet(set, ctx); };
}

void runSet(const Set& set, StepContext& ctx) {
  const FieldTarget& t = set.target;
  const std::string what = "set " + set.text;
  GameObject* o = ctx.find(t.path);
  if (!o) return ctx.verdict(false, what, "no object at " + t.path);
  const TypeInfo* type = Registry::get().find(t.type);
  Behaviour* b = o->getByType(*type);
  if (!b) return ctx.verdict(false, what, t.path + " has no " + t.type);
  const FieldInfo* f = type->fields.find(t.field);
  Runtime& rt = ctx.runtime();
  std::string failure;
  LoadContext lc;
  lc.onError = [&failure](const yaml::Mark&, const std::string& msg) {
    if (failure.empty()) failure = msg;
  };
  lc.findObject = [&ctx](std::string_view path) { return ctx.find(path); };
  lc.findTemplate = [&rt](std::string_view name) { return rt.scene() ? rt.scene()->findTemplate(name) : nullptr; };
  lc.assets = &rt.content.assets();
  lc.self = o;
  lc.owner = type->name;
  lc.field = t.field;
  // Read into a fresh instance first: a value with an error leaves the real field as it was.
  auto scratch = type->create();
  const yaml::Node value = set.value->root();
  f->parse(type->self(*scratch), value, lc);
  if (!failure.empty()) return ctx.verdict(false, what, failure);
  f->parse(type->self(*b), value, lc);
  Registry::stampFields(*b);
  if (rt.timeline.enabled())
    rt.timeline.emit("set", t.path, t.type + "." + t.field + " = " + values::show(fieldJson(*f, type->self(*b))),
                     fieldJson(*f, type->self(*b)));
}

ScenarioAction activation(const char* action, bool on) {
  return {[action, on](const yaml::Node& s, const StepError& e) -> StepRun {
            if (!s[action].IsScalar() || s[action].Scalar().empty()) e(s[action], std::string(action) + " expects an object path");
            return [action, on, path = s[action].Scalar()](StepContext& ctx) {
              GameObject* o = ctx.find(path);
              if (!o) return ctx.verdict(false, std::string(action) + " " + path, "no object at that path");
              o->SetActive(on);
            };
          },
          std::vector<std::string>{},
          [action](const yaml::Node& s, std::vector<PathUse>& out) {
            if (s[action].IsScalar()) out.push_back({s[action].Mark(), s[action].Scalar(), ""});
          }};
}

[[maybe_unused]] const bool kObjectSteps = [] {
  registerScenarioAction("set", {readSet, std::vector<std::string>{"value"},
                                 [](const yaml::Node& s, std::vector<PathUse>& out) {
                                   FieldTarget t;
                                   if (splitTarget(s["set"], t, values::quiet)) out.push_back({s["set"].Mark(), t.path, t.type});
                                 }});
  registerScenarioAction("activate", activation("activate", true));
  registerScenarioAction("deactivate", activation("deactivate", false));
  return true;
}();

}  // namespace

}  // namespace dread
