#pragma once
// Scenarios: automated playtests. A scenario file names a start scene, the
// settings of the run, the store before the start, and timed steps (input,
// moves, calls and expectations). See host/README.md for the format.
//
// Reading a file (`Scenario::load`) reads every step once through the step table
// (steps.hpp) into what it runs; the file's tree is gone before the run. A run is three parts: the world (content, store, runtime, as the
// file sets them), the driver that applies the steps due before each frame and
// checks expectations, and a loop that whoever owns the frames writes:
//
//   while (driver.beforeFrame(world.runtime())) world.runtime().frame();
//   driver.finish(world.runtime());
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playtest/steps.hpp"
#include "host/files/content.hpp"

namespace dread {

class Runtime;
class GameObject;
class Store;
class Scene;
struct TimelineEvent;

struct ScenarioOptions {
  std::string prefsPath;  // empty: an in-memory store, so every run starts the same
  std::string tracePath;  // JSON Lines of every event
  bool quiet = false;     // only failures, warnings and the closing line
  bool strict = false;    // a warning of the playtest, or of the runtime in the run, fails the run
  // For whoever looks at the run (pictures, windows): called after every frame; false ends the run there.
  std::function<bool(Runtime&)> afterFrame;
  // For a window that owns the input: called at the start of every frame, after the file's steps due then;
  // the steps it adds, each a YAML flow map ("{hold: Use}", "{click: [10, 20]}"), are read and run at once,
  // as the file's steps would.
  std::function<void(Runtime&, std::vector<std::string>& steps)> beforeFrame;
  std::optional<double> until;  // in place of the scenario's own end
};

struct ScenarioResult {
  int passed = 0;
  int failed = 0;
  int warnings = 0;      // warnings of the playtest (of the file and of the run)
  int runtimeWarnings = 0;  // the runtime's own warnings in the run (missing references, ...): fatal with --strict
  bool invalid = false;  // the scenario or its content could not be read
  std::vector<std::string> failures;  // "what: failure (FILE:LINE)" of each failed expectation
  std::vector<std::string> errors;    // FILE:LINE:COL: error: ... when invalid
};

// Limits that keep a playtest finite.
constexpr double kMaxPlaytestSeconds = 24.0 * 3600.0;  // `until` and every `at`
constexpr double kMinFrameTime = 1e-4;                  // `frameTime` and `fixedTime`

// A playtest file as read and checked.
struct Scenario {
  // A step as read: its time, its action and what runs it, with what the
  // trace and `dread check` need of how it was written.
  struct Step {
    double at = 0.0;
    std::string action;
    int line = 0;         // 1-based
    yaml::Mark atMark;    // where its `at` is written
    StepRun run;
    std::string subject;  // the action's value when it is a text ("walk: Player")
    nlohmann::json written;  // the step without `at`, for the trace (not for expect steps)
    std::string traceKind;   // "input" or "step" (empty for expect steps)
    std::vector<PathUse> paths;  // the object paths it names
    std::string scene;           // the scene an expect step names, or empty
  };

  std::string file;  // as given, for messages
  std::string start;
  std::filesystem::path content;
  double frameTime = 1.0 / 60.0;
  float fixedTime = 0.02f;
  uint64_t seed = 1;
  std::string platform = "Android";  // one of playtestPlatforms()
  bool touch = false;            // played on a touch screen: on-screen controls show
  glm::vec2 screen{0.0f};        // pixels; zero: every canvas keeps its own size
  glm::vec4 safeArea{0.0f};      // insets from the left, bottom, right and top, in pixels
  std::vector<std::pair<std::string, nlohmann::json>> prefs;  // in file order
  bool mediationConsent = false;  // the ad mediation stand-in starts holding consent
  std::optional<double> until;
  std::vector<Step> steps;

  // Reads and checks `path`. False with errors; warnings (steps out of time order)
  // go to `warnings`.
  bool load(const std::filesystem::path& path, Diagnostics& errors, Diagnostics& warnings);
  // The same for the tree of `path`, read already (its errors reported).
  bool read(const std::filesystem::path& path, const yaml::Node& root, Diagnostics& errors, Diagnostics& warnings);
  // Unscaled seconds the run lasts: `until`, else one second after the last step.
  double end() const;
};

// The content, store and runtime of one playtest.
class ScenarioWorld {
 public:
  ScenarioWorld();
  ~ScenarioWorld();
  // Reads the content and opens the store with the file's prefs. False with errors.
  bool open(const Scenario& sc, const ScenarioOptions& options, Diagnostics& errors);
  // Loads the start scene (attach sinks and the driver first). False with errors.
  bool start(Diagnostics& errors);
  Runtime& runtime() { return *runtime_; }
  Content& content() { return content_; }
  // Ends the run: unloads the scene, then saves the store within Store::kSaveWithin. What was
  // not saved, as Store::save() says it, or nullopt. runtime() is gone afterwards.
  std::optional<std::string> close();

 private:
  const Scenario* sc_ = nullptr;
  Content content_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Runtime> runtime_;
  std::vector<std::string> storeWarnings_;
  bool started_ = false;
  std::filesystem::path mediationConsentFile_;
  bool mediationConsent_ = false;
};

// Applies the steps of a playtest before the frames and keeps its verdicts.
class ScenarioDriver {
 public:
  explicit ScenarioDriver(const Scenario& sc);
  ~ScenarioDriver();
  ScenarioDriver(const ScenarioDriver&) = delete;
  ScenarioDriver& operator=(const ScenarioDriver&) = delete;
  // Before the start scene loads, so that what it does counts for the first check.
  void attach(Runtime& rt);
  // Stops recording the store's writes (the runtime must still be there); the destructor does it too.
  void detach();
  // Runs the steps due in the coming frame. False when the playtest is over.
  bool beforeFrame(Runtime& rt);
  // Reads and runs a step that did not come from the file (a window's input, as YAML text), at once.
  // False, with the errors, for a step the table refuses.
  bool runNow(const std::string& step, Runtime& rt, Diagnostics& errors);
  // After each frame: where the objects that steps moved stand now (for the trace).
  void afterFrame(Runtime& rt);
  // After the last frame: what had to have happened by the end.
  void finish(Runtime& rt);
  // Records for the trace alone (the steps run, input, positions): never on the printed timeline.
  void onTrace(std::function<void(const TimelineEvent&)> sink);
  ScenarioResult result() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs a scenario file, writing the timeline to `out` and errors to `err`.
ScenarioResult runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                           std::ostream& err);

// A playtest file alone: its settings and steps (no content is read; `dread check`
// goes further, see check.hpp).
void checkScenario(const std::filesystem::path& file, Diagnostics& errors, Diagnostics* warnings = nullptr);

// Whether a YAML tree is a playtest rather than a scene (a map with `start` or `steps`, no `objects`).
bool looksLikeScenario(const yaml::Node& root);

// Reads a step written as YAML text (a window's input) the way a file's step is read.
// Null, with errors, for one the table refuses.
std::optional<Scenario::Step> readStepText(const std::string& text, Diagnostics& errors);

// Resolves a path of object names from the scene root; "Parent/Name[1]" is the
// second of the siblings named "Name" (in scene order), "Name[0]" the first.
// The nearest folder at or above `dir` that holds a build.yaml (`dir` itself where none does).
std::filesystem::path findContentRoot(std::filesystem::path dir);
GameObject* findPath(Runtime& rt, std::string_view path);
GameObject* findPath(const Scene& scene, std::string_view path);

// The platforms a playtest may play as (`platform:`).
const std::vector<std::string>& playtestPlatforms();

}  // namespace dread
