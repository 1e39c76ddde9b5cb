#pragma once
// The view's subcommands of `dread`: `play` (the window) and `shot` (pictures without a display).
#include <optional>

namespace CLI {
class App;
}

namespace dread::view {
struct Commands;
// Adds the subcommands to `app`; the result runs whichever was chosen.
Commands& addCommands(CLI::App& app);
// The exit code of the chosen view subcommand, or nothing when another was chosen.
std::optional<int> runCommands(Commands& c);
}  // namespace dread::view
