#pragma once
// The table of playtest steps and expectations. Every step kind ("hold",
// "walk", "damage", "expect", ...) and every expectation kind inside `expect`
// ("scene", "text", "sounds", ...) is one registered entry: its keys, a check
// that runs when the file is read (for `dread check` and before a run), and a
// run. Register new kinds from a file of your own under app/harness/.
//
// Values are read through the readers below in the check and in the run alike,
// so a step that passed the check never fails to read when it runs.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

namespace dread {

class Runtime;
class GameObject;
struct TimelineEvent;

// Reports an error at a node of the scenario file.
using StepError = std::function<void(const YAML::Node& at, std::string message)>;

class StepContext;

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

// What a step sees when it runs. Converts to `Runtime&`, so a run written as
// `[](const YAML::Node&, Runtime&)` registers as it is.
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
  virtual void checking(const std::string& name, const YAML::Node& expected) {
    (void)name;
    (void)expected;
  }
};

// An object path that a step or an expectation names, for `dread check` to look
// up in the scene the playtest is in at that moment.
struct PathUse {
  YAML::Node at;
  std::string path;
  std::string component;  // a type the object must bear, or empty
};
using PathLister = std::function<void(const YAML::Node& node, std::vector<PathUse>& out)>;

struct ScenarioAction {
  // Checks the values of the step (`step` is the whole map, `at` and the action included).
  std::function<void(const YAML::Node& step, const StepError& error)> check;
  std::function<void(const YAML::Node& step, StepContext& ctx)> run;
  // The keys that may stand beside "at" and the action; the table refuses any other.
  // Left unset, the check looks at the keys itself.
  std::optional<std::vector<std::string>> keys = std::nullopt;
  // The object paths the step names (given the whole step).
  PathLister paths = nullptr;
};
void registerScenarioAction(std::string name, ScenarioAction action);

// One kind of check inside `expect: {KIND: VALUE, ...}`.
struct Expectation {
  std::function<void(const YAML::Node& value, const StepError& error)> check;
  std::function<void(const YAML::Node& value, ExpectContext& ctx)> evaluate;
  // The object paths the expectation names (given its value).
  PathLister paths = nullptr;
};
void registerExpectation(std::string name, Expectation expectation);

const ScenarioAction* findScenarioAction(std::string_view name);
const Expectation* findExpectation(std::string_view name);
// The names registered so far, sorted (for messages and --help).
std::vector<std::string> scenarioActionNames();
std::vector<std::string> expectationNames();

// ---- reading values: the same conversion in the check and in the run --------------
// Each reports through `error` and returns a neutral value when the node is wrong.
namespace values {

constexpr double kMaxNumber = std::numeric_limits<float>::max();

// A finite number within [lo, hi].
double number(const YAML::Node& n, std::string_view what, const StepError& error, double lo = -kMaxNumber,
              double hi = kMaxNumber);
float floatValue(const YAML::Node& n, std::string_view what, const StepError& error, double lo = -kMaxNumber,
                 double hi = kMaxNumber);
bool boolean(const YAML::Node& n, std::string_view what, const StepError& error);
// A scalar text (valid UTF-8).
std::string text(const YAML::Node& n, std::string_view what, const StepError& error);
glm::vec2 vec2(const YAML::Node& n, std::string_view what, const StepError& error);
glm::vec3 vec3(const YAML::Node& n, std::string_view what, const StepError& error);
// A scenario value: an integer is an int (32-bit), a number with a point a float
// (32-bit range), true/false a bool, anything else (or anything quoted) a text;
// lists and maps of these.
nlohmann::json value(const YAML::Node& n, std::string_view what, const StepError& error);

// Requires a map whose keys are all texts.
bool map(const YAML::Node& n, std::string_view what, const StepError& error);

// Compares a value read from the game with an expected scenario value: numbers
// within 1e-4 relative, maps by the keys the expectation gives.
bool matches(const nlohmann::json& got, const nlohmann::json& want);
// Readable JSON, with replacement characters for text that is not UTF-8.
std::string show(const nlohmann::json& j);

// An error handler for the run, where the check has already passed: reports a fault
// of the harness as a failed expectation instead of throwing.
StepError inRun(StepContext& ctx);

}  // namespace values

}  // namespace dread
