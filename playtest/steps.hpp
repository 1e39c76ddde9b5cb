#pragma once
// The table of playtest steps and expectations. Every step kind ("hold",
// "walk", "damage", "expect", ...) and every expectation kind inside `expect`
// ("scene", "text", "sounds", ...) is one registered entry: its keys and a
// reader. The reader runs once, when the file is read (for `dread check` and
// before a run): it checks every value through the readers below and returns
// what runs, holding the values it read. What the check passed is what runs;
// nothing reads the file's tree again. Register new kinds from a file of your
// own under playtest/ (one file per family of steps).
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "host/core/yaml.hpp"

namespace dread {

class Runtime;
class GameObject;
struct TimelineEvent;

// Reports an error at a node of the scenario file.
using StepError = std::function<void(const yaml::Node& at, std::string message)>;

class StepContext;
class ExpectContext;

// A step as read: it runs with the values its reader read.
using StepRun = std::function<void(StepContext& ctx)>;
// An expectation as read: it judges with the values its reader read.
using ExpectRun = std::function<void(ExpectContext& ctx)>;

// Work that goes on over frames after its step ran (a walk).
struct StepTask {
  virtual ~StepTask() = default;
  // Before every frame, after the frame's steps ran; true once the task is over.
  virtual bool advance(StepContext& ctx) = 0;
  // At the end of the run, for a task still going (a walk that never arrived).
  virtual void unfinished(StepContext& ctx) { (void)ctx; }
  // A new task of the same key replaces this one.
  virtual void replaced(StepContext& ctx) { (void)ctx; }
};

// What a step sees when it runs. Converts to `Runtime&`, so a run may be written
// as `[=](Runtime& rt) {...}`.
class StepContext {
 public:
  virtual ~StepContext() = default;
  virtual Runtime& runtime() = 0;
  operator Runtime&() { return runtime(); }
  // Whether the step comes from the playtest file (not from a window's live input).
  virtual bool fromFile() const = 0;
  // "FILE:LINE" of the step that runs.
  virtual std::string where() const = 0;
  // Counts as an expectation: passed or failed, reported with its place.
  virtual void verdict(bool ok, const std::string& what, const std::string& failure) = 0;
  // What the game showed, for the trace of the verdict that follows (else its failure text).
  virtual void observed(nlohmann::json actual) { (void)actual; }
  // A warning of the playtest (kept by --quiet, fatal with --strict).
  virtual void warn(const std::string& text) = 0;
  // Starts work over frames; one of the same key is replaced.
  virtual void startTask(std::string key, std::unique_ptr<StepTask> task) = 0;
  // Resolves a path of object names from the scene root ("A/B", "A/B[1]" for the second B).
  // A path that could mean several siblings takes the first, with a warning.
  virtual GameObject* find(std::string_view path);
};

// What an expectation sees besides the step's context.
class ExpectContext : public StepContext {
 public:
  // Timeline events since the previous `expect` step (or the start).
  virtual const std::vector<TimelineEvent>& events() const = 0;
  // Store writes since the previous `expect` step, equal values included.
  struct Write {
    std::string key;
    nlohmann::json value;
  };
  virtual const std::vector<Write>& writes() const = 0;
  // The check of an `expect` step about to be evaluated, for the trace of its verdicts.
  struct Expected;
  virtual void checking(const std::string& name, const Expected& expected) {
    (void)name;
    (void)expected;
  }
};

// The value of a check as written, for the trace: whole, and for a map each entry
// in file order (a verdict about one path shows the value under that path).
struct ExpectContext::Expected {
  nlohmann::json whole;
  std::vector<std::pair<std::string, nlohmann::json>> entries;
};

// An object path that a step or an expectation names, for `dread check` to look
// up in the scene the playtest is in at that moment.
struct PathUse {
  yaml::Mark at;
  std::string path;
  std::string component;  // a type the object must bear, or empty
};
using PathLister = std::function<void(const yaml::Node& node, std::vector<PathUse>& out)>;

struct ScenarioAction {
  // Reads and checks the step (`step` is the whole map, `at` and the action
  // included), reporting through `error`; returns what runs. When it reported an
  // error the playtest does not run, so what it returns then does not matter.
  std::function<StepRun(const yaml::Node& step, const StepError& error)> read;
  // The keys that may stand beside "at" and the action; the table refuses any other.
  // Left unset, the reader looks at the keys itself.
  std::optional<std::vector<std::string>> keys = std::nullopt;
  // The object paths the step names (given the whole step), for `dread check`.
  PathLister paths = nullptr;
};
void registerScenarioAction(std::string name, ScenarioAction action);

// One kind of check inside `expect: {KIND: VALUE, ...}`.
struct Expectation {
  // Reads and checks the value, as ScenarioAction::read does; returns what judges.
  std::function<ExpectRun(const yaml::Node& value, const StepError& error)> read;
  // The object paths the expectation names (given its value).
  PathLister paths = nullptr;
};
void registerExpectation(std::string name, Expectation expectation);

const ScenarioAction* findScenarioAction(std::string_view name);
const Expectation* findExpectation(std::string_view name);
// The names registered so far, sorted (for messages and --help).
std::vector<std::string> scenarioActionNames();
std::vector<std::string> expectationNames();

// ---- what an editor is told -----------------------------------------------------------
// The JSON Schema of a kind's value, for `dread schema playtest` (an editor then marks
// what `check` marks). Describe a new kind beside its registration; `keys` gives the
// schema of each key that may stand beside the action ("to", "speed", ...).
void describeScenarioAction(std::string name, nlohmann::json value, nlohmann::json keys = nlohmann::json::object());
void describeExpectation(std::string name, nlohmann::json value);
// {"value": SCHEMA, "keys": {KEY: SCHEMA}} of a step; the schema of an expectation's value. Null when undescribed.
const nlohmann::json* scenarioActionSchema(std::string_view name);
const nlohmann::json* expectationSchema(std::string_view name);
// What an enemy's controller may be doing, as `agent: {PATH: {state: ...}}` names it.
const std::vector<std::string>& enemyStates();

// Schemas of the values the readers below read.
namespace schemas {
nlohmann::json number(std::string description = "", std::optional<double> minimum = std::nullopt);
nlohmann::json integer(std::string description = "", std::optional<double> minimum = std::nullopt);
nlohmann::json text(std::string description = "");
nlohmann::json boolean(std::string description = "");
nlohmann::json vec2(std::string description = "");
nlohmann::json vec3(std::string description = "");
nlohmann::json oneOf(std::vector<std::string> names, std::string description = "");
nlohmann::json path(std::string description = "an object path from the scene root: Parent/Child, Name[1] for the second");
// A map of object paths (or other keys) to values of `value`.
nlohmann::json mapOf(nlohmann::json value, std::string description = "");
nlohmann::json listOf(nlohmann::json item, std::string description = "");
nlohmann::json anyValue(std::string description = "");
nlohmann::json either(std::vector<nlohmann::json> choices, std::string description = "");
}  // namespace schemas

// ---- reading values -----------------------------------------------------------------
// Each reports through `error` and returns a neutral value when the node is wrong.
namespace values {

constexpr double kMaxNumber = std::numeric_limits<float>::max();

// A finite number within [lo, hi].
double number(const yaml::Node& n, std::string_view what, const StepError& error, double lo = -kMaxNumber,
              double hi = kMaxNumber);
float floatValue(const yaml::Node& n, std::string_view what, const StepError& error, double lo = -kMaxNumber,
                 double hi = kMaxNumber);
bool boolean(const yaml::Node& n, std::string_view what, const StepError& error);
// A scalar text (valid UTF-8).
std::string text(const yaml::Node& n, std::string_view what, const StepError& error);
glm::vec2 vec2(const yaml::Node& n, std::string_view what, const StepError& error);
glm::vec3 vec3(const yaml::Node& n, std::string_view what, const StepError& error);
// A scenario value: an integer is an int (32-bit), a number with a point a float
// (32-bit range), true/false a bool, anything else (or anything quoted) a text;
// lists and maps of these.
nlohmann::json value(const yaml::Node& n, std::string_view what, const StepError& error);

// Requires a map whose keys are all texts.
bool map(const yaml::Node& n, std::string_view what, const StepError& error);

// Compares a value read from the game with an expected scenario value: numbers
// within 1e-4 relative, maps by the keys the expectation gives.
bool matches(const nlohmann::json& got, const nlohmann::json& want);
// Readable JSON, with replacement characters for text that is not UTF-8.
std::string show(const nlohmann::json& j);
// A value on one line in YAML's flow style ({a: 1, b: [x, y]}): texts plain where
// they read back as the same text, else quoted.
std::string flow(const yaml::Node& n);
// A text as a YAML scalar in flow style: plain where it reads back as the same
// text, else in double quotes.
std::string flowText(const std::string& s);
// A text in YAML's double quotes, with escapes for what needs them.
std::string quoted(const std::string& s);

// An error handler that ignores what it is told, for values read a second time
// for a purpose of their own (a path for `dread check`) after the reader reported.
void quiet(const yaml::Node&, std::string);

}  // namespace values

// ---- building readers -----------------------------------------------------------------
// Most expectations read a value (or a map of paths to values) and judge it later:
//
//   registerExpectation("volume", judged(
//       [](const yaml::Node& v, const StepError& e) { return values::floatValue(v, "volume", e); },
//       [](float want, ExpectContext& ctx) { ctx.verdict(...); }));

// The entries of a map of object paths (or keys) to values, in file order.
template <class T>
using Entries = std::vector<std::pair<std::string, T>>;

// Reads a map whose values `read` reads (`read(node, error)` returns the value).
template <class Read>
auto readEntries(const yaml::Node& v, const char* kind, const StepError& error, Read read) {
  Entries<decltype(read(v, error))> out;
  if (!values::map(v, kind, error)) return out;
  for (auto kv : v) out.emplace_back(kv.first.Scalar(), read(kv.second, error));
  return out;
}

// An expectation whose value `read` reads when the file is read, and `judge(value, ctx)` judges.
template <class Read, class Judge>
Expectation judged(Read read, Judge judge, PathLister paths = nullptr) {
  return {[read, judge](const yaml::Node& v, const StepError& e) -> ExpectRun {
            return [want = read(v, e), judge](ExpectContext& ctx) { judge(want, ctx); };
          },
          std::move(paths)};
}

// The same for a map of paths (or keys) to values that `read` reads; `judge` gets the Entries.
template <class Read, class Judge>
Expectation judgedMap(const char* kind, Read read, Judge judge, PathLister paths = nullptr) {
  return judged([kind, read](const yaml::Node& v, const StepError& e) { return readEntries(v, kind, e, read); }, judge,
                std::move(paths));
}

}  // namespace dread
