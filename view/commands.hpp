#pragma once
// The view's subcommands of `dread`: `play` (the window), `shot` (pictures without a display) and
// `listen` (the mix to a WAV file). Their options are parsed by the command itself; what they do
// lives in the view module (dread-view.so), which the command loads only when one of them was
// chosen, so `run` and `check` never map the window, OpenGL, sound and picture libraries.
#include <cstddef>
#include <optional>
#include <string>

#include "view/listen.hpp"
#include "view/play.hpp"
#include "view/shot.hpp"

namespace CLI {
class App;
}

namespace dread::view {

// What the command line said; filled by addCommands' options, read by the module.
struct Commands {
  CLI::App* play = nullptr;
  PlayOptions options;
  std::string windowSize = "1280x720";
  std::string snapshot;
  CLI::App* shot = nullptr;
  ShotRequest request;
  std::string out, size = "1280x720";
  CLI::App* listen = nullptr;
  ListenRequest listenRequest;
  double listenTo = -1.0;
  std::string listenOut;
};

// Adds the subcommands to `app`; the result runs whichever was chosen.
Commands& addCommands(CLI::App& app);
// The exit code of the chosen view subcommand, or nothing when another was chosen. A module that
// cannot be loaded is one line on stderr and exit 2.
std::optional<int> runCommands(Commands& c);

// The module's entry point, a C name that the command looks up with dlsym. The size of Commands
// is passed along, so that a module of another build is refused rather than misread.
inline constexpr const char* kRunChosenSymbol = "dread_view_run_chosen";
using RunChosenFn = int (*)(Commands& c, std::size_t commandsSize);

}  // namespace dread::view
