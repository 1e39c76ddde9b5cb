// The playtest step that calls an operation, as a button or a scene event would:
//   {at: 2, call: Canvas/Next, op: ButtonSettings.ButtonNextLevel, arg: level2}
#include <string>

#include "app/harness/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/timeline.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

// Reports faults in the step without looking at a scene: the path must be text and the operation
// must exist on a registered type. A bad path does not end the check, so a fault in `op` is
// reported along with it.
void checkCall(const YAML::Node& s, const StepError& error) {
  const YAML::Node v = s["call"];
  if (!v.IsScalar() || v.Scalar().empty()) error(v, "call expects an object path");
  const YAML::Node op = s["op"];
  // An absent `op` has no place in the file to point at, so the error then falls on the whole
  // step. The split below relies on the dot found here.
  if (!op || !op.IsScalar() || op.Scalar().find('.') == std::string::npos)
    return error(op ? op : s, "a call step needs 'op': \"Type.Operation\"");
  const std::string& text = op.Scalar();
  const std::string type = text.substr(0, text.find('.')), name = text.substr(text.find('.') + 1);
  const TypeInfo* t = Registry::get().find(type);
  if (!t) error(op, unknownName("component type", type, Registry::get().names()));
  else if (!t->op(name))
    error(op, t->name + " has no operation '" + name + "' (operations: " + t->opNames() + ")" + didYouMean(name, t->opList()));
  // Only whether the argument can be read is checked here; which overload takes it is settled in
  // runCall.
  if (s["arg"]) values::value(s["arg"], "arg", error);
}

void runCall(const YAML::Node& s, StepContext& ctx) {
  Runtime& rt = ctx.runtime();
  const std::string path = s["call"].Scalar();
  const std::string opText = s["op"].Scalar();
  const std::string what = "call " + path + " " + opText;
  GameObject* o = ctx.find(path);
  if (!o) return ctx.verdict(false, what, "no object at that path");
  const size_t dot = opText.find('.');
  const TypeInfo* t = Registry::get().find(opText.substr(0, dot));
  Behaviour* b = t ? o->getByType(*t) : nullptr;
  if (!b) return ctx.verdict(false, what, "the object has no " + opText.substr(0, dot));
  const std::string opName = opText.substr(dot + 1);
  const YAML::Node argNode = s["arg"];
  OpArg arg;
  const OpInfo* op = nullptr;
  nlohmann::json j;
  if (!argNode || argNode.IsNull()) {
    op = t->op(opName, ArgKind::None);
  } else {
    j = values::value(argNode, "arg", values::inRun(ctx));
    // The order of these tries picks the overload. A number goes to Float before Int, so 3 reaches
    // an Int operation only when there is no Float one, and 2.5 never does. A scalar that found
    // nothing so far is passed as written to a String overload, and a text is taken as an object
    // path last. Each failed try leaves `op` null, which the check below the chain reports.
    if (j.is_string() && (op = t->op(opName, ArgKind::String))) arg.s = j.get<std::string>();
    else if (j.is_boolean() && (op = t->op(opName, ArgKind::Bool))) arg.b = j.get<bool>();
    else if (j.is_number() && (op = t->op(opName, ArgKind::Float))) arg.f = j.get<float>();
    else if (j.is_number_integer() && (op = t->op(opName, ArgKind::Int))) arg.i = j.get<int32_t>();
    else if (argNode.IsScalar() && (op = t->op(opName, ArgKind::String))) arg.s = argNode.Scalar();
    else if (j.is_string() && (op = t->op(opName, ArgKind::Object))) {
      arg.object = ctx.find(j.get<std::string>());
      if (!arg.object) return ctx.verdict(false, what, "no object at " + j.get<std::string>());
    }
  }
  if (!op) return ctx.verdict(false, what, "no overload of " + opName + " takes that argument");
  // Recorded before the invoke, so the entry stands ahead of what the operation itself records.
  if (rt.timeline.enabled()) rt.timeline.emit("call", path, opText + (argNode ? " " + values::show(j) : ""));
  rt.invoke(*b, *op, arg);
}

[[maybe_unused]] const bool kCallStep = [] {
  registerScenarioAction("call", {checkCall, runCall, std::vector<std::string>{"op", "arg"},
                                 [](const YAML::Node& s, std::vector<PathUse>& out) {
                                   // The type before the dot goes along as the component the
                                   // object must bear; without a usable `op` it is empty and only
                                   // the path is looked up.
                                   if (!s["call"].IsScalar()) return;
                                   const YAML::Node opNode = s["op"];
                                   const std::string op = opNode && opNode.IsScalar() ? opNode.Scalar() : "";
                                   out.push_back({s["call"], s["call"].Scalar(), op.substr(0, op.find('.'))});
                                 }});
  return true;
}();

}  // namespace

}  // namespace dread
