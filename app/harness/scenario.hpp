#pragma once
// Scenarios: automated playtests. A scenario file names a start scene, the
// settings of the run, the store before the start, and timed steps (input,
// moves, calls and expectations). See host/README.md for the format.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "host/files/content.hpp"

namespace dread {

class Runtime;
class GameObject;

struct ScenarioOptions {
  std::string prefsPath;  // empty: an in-memory store, so every run starts the same
  std::string tracePath;  // JSON Lines of every event
  bool quiet = false;     // only failures and the closing line
  // For whoever looks at the run (pictures, windows): called after every frame; false ends the run there.
  std::function<bool(Runtime&)> afterFrame;
  // For a window that owns the input: called at the start of every frame, after the file's steps due then;
  // the steps it adds ({hold: Use}, {click: [x, y]}, ...) run at once, as the file's steps would.
  std::function<void(Runtime&, std::vector<YAML::Node>& steps)> beforeFrame;
  std::optional<double> until;  // in place of the scenario's own end
};

struct ScenarioResult {
  int passed = 0;
  int failed = 0;
  bool invalid = false;  // the scenario or its content could not be read
};

// Extra step actions, registered by services that own them ("damage", ...).
// `check` validates the step at load time (report with `error`); `run` performs it.
struct ScenarioAction {
  std::function<void(const YAML::Node& step, const std::function<void(const YAML::Node&, std::string)>& error)> check;
  std::function<void(const YAML::Node& step, Runtime& rt)> run;
};
void registerScenarioAction(std::string name, ScenarioAction action);

// Runs a scenario file, writing the timeline to `out` and errors to `err`.
ScenarioResult runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                           std::ostream& err);

// Validates a scenario file without running it (for `dread check`).
void checkScenario(const std::filesystem::path& file, Diagnostics& diags);

// Resolves a path of object names from the scene root.
GameObject* findPath(Runtime& rt, std::string_view path);

}  // namespace dread
