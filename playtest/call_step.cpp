// The playtest step that calls an operation, as a button or a scene event would:
//   {at: 2, call: Canvas/Next, op: ButtonSettings.ButtonNextLevel, arg: level2}
#include <string>

#include "playtest/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/timeline.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

struct Call;
void runCall(const Call& c, StepContext& ctx);

// What a call step names, as read.
struct Call {
  std::string path, opText;
  const TypeInfo* type = nullptr;
  std::string opName;
  bool hasArg = false;    // an `arg` key, null or not
  bool argGiven = false;  // an `arg` that is not null
  bool argScalar = false;
  std::string argText;  // the scalar as written
  nlohmann::json arg;
};

// Resolves the type and operation name while the scenario is read, so misspellings are reported
// before anything runs. Only an unusable `op` ends the reading; after other errors it goes on, to
// report further mistakes in the same step. The object and the overload are left to runCall, as
// they depend on the running scene and the argument.
StepRun readCall(const yaml::Node& s, const StepError& error) {
  Call c;
  const yaml::Node v = s["call"];
  if (!v.IsScalar() || v.Scalar().empty()) error(v, "call expects an object path");
  else c.path = v.Scalar();
  const yaml::Node op = s["op"];
  if (!op || !op.IsScalar() || op.Scalar().find('.') == std::string::npos) {
    error(op ? op : s, "a call step needs 'op': \"Type.Operation\"");
    return nullptr;
  }
  c.opText = op.Scalar();
  // Splits at the first dot: "A.B.C" gives type "A" and operation "B.C".
  const std::string type = c.opText.substr(0, c.opText.find('.'));
  c.opName = c.opText.substr(c.opText.find('.') + 1);
  c.type = Registry::get().find(type);
  if (!c.type) error(op, unknownName("component type", type, Registry::get().names()));
  else if (!c.type->op(c.opName))
    error(op, c.type->name + " has no operation '" + c.opName + "' (operations: " + c.type->opNames() + ")" +
                  didYouMean(c.opName, c.type->opList()));
  if (const yaml::Node arg = s["arg"]) {
    c.hasArg = true;
    c.argGiven = !arg.IsNull();
    c.argScalar = arg.IsScalar();
    // Kept beside the parsed value so that a String overload gets a number as it was written: 1.50
    // stays "1.50".
    c.argText = arg.Scalar();
    c.arg = values::value(arg, "arg", error);
  }
  // The step runs later, so it owns its copy of the call.
  return [c = std::move(c)](StepContext& ctx) { runCall(c, ctx); };
}

// Each lookup that fails gives a failed verdict and ends the step before anything is invoked. A
// null type, left by a reading error, ends as a missing component.
void runCall(const Call& c, StepContext& ctx) {
  Runtime& rt = ctx.runtime();
  const std::string what = "call " + c.path + " " + c.opText;
  GameObject* o = ctx.find(c.path);
  if (!o) return ctx.verdict(false, what, "no object at that path");
  const TypeInfo* t = c.type;
  Behaviour* b = t ? o->getByType(*t) : nullptr;
  if (!b) return ctx.verdict(false, what, "the object has no " + c.opText.substr(0, c.opText.find('.')));
  const std::string& opName = c.opName;
  const nlohmann::json& j = c.arg;
  OpArg arg;
  const OpInfo* op = nullptr;
  if (!c.argGiven) {
    op = t->op(opName, ArgKind::None);
  } else {
    // Each condition assigns op, so a missing overload leaves it null and the next is tried; the
    // order decides between overloads. The number 3 goes to Float before Int, while 2.5 never
    // reaches Int and falls back to String as text. A string is an object path only when no String
    // overload exists.
    if (j.is_string() && (op = t->op(opName, ArgKind::String))) arg.s = j.get<std::string>();
    else if (j.is_boolean() && (op = t->op(opName, ArgKind::Bool))) arg.b = j.get<bool>();
    else if (j.is_number() && (op = t->op(opName, ArgKind::Float))) arg.f = j.get<float>();
    else if (j.is_number_integer() && (op = t->op(opName, ArgKind::Int))) arg.i = j.get<int32_t>();
    else if (c.argScalar && (op = t->op(opName, ArgKind::String))) arg.s = c.argText;
    else if (j.is_string() && (op = t->op(opName, ArgKind::Object))) {
      arg.object = ctx.find(j.get<std::string>());
      if (!arg.object) return ctx.verdict(false, what, "no object at " + j.get<std::string>());
    }
  }
  if (!op) return ctx.verdict(false, what, "no overload of " + opName + " takes that argument");
  // Emitted before the call, so the entry precedes whatever the operation itself records.
  if (rt.timeline.enabled()) rt.timeline.emit("call", c.path, c.opText + (c.hasArg ? " " + values::show(j) : ""));
  rt.invoke(*b, *op, arg);
}

[[maybe_unused]] const bool kCallStep = [] {
  registerScenarioAction("call", {readCall, std::vector<std::string>{"op", "arg"},
                                 [](const yaml::Node& s, std::vector<PathUse>& out) {
                                   if (!s["call"].IsScalar()) return;
                                   const yaml::Node opNode = s["op"];
                                   // Without a usable `op` the component stays empty, and
                                   // checkPlaytest then looks only for the object, not for a
                                   // component on it.
                                   const std::string op = opNode && opNode.IsScalar() ? opNode.Scalar() : "";
                                   out.push_back({s["call"].Mark(), s["call"].Scalar(), op.substr(0, op.find('.'))});
                                 }});
  return true;
}();

}  // namespace

}  // namespace dread
