// The view's subcommands on the command's side: their options, and the module loaded to run them.
#include "view/commands.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "view/finite.hpp"

namespace dread::view {

// The options keep references to the fields of c and write into them when the command line is
// parsed, after this function has returned. That is why c is static: a local would be gone by
// then. There is one Commands per process, so a second call would bind its options to the same
// fields.
Commands& addCommands(CLI::App& app) {
  static Commands c;
  c.shot = app.add_subcommand("shot",
                              "Play a scenario headless to a time and render that frame to a PNG file, offscreen "
                              "(EGL without a display). The same picture on every run on one machine.");
  c.shot->add_option("SCENARIO", c.request.scenario, "scenario file (YAML or JSON)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  // Both checks are needed: the range alone would let NaN through. 86400 is one day in seconds, so
  // 86400.5 is refused while parsing.
  c.shot->add_option("--at", c.request.at, "unscaled seconds: the first frame at or after it is drawn")
      ->required()
      ->check(kFinite)
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS");
  c.shot->add_option("--out", c.out, "PNG file to write")->required()->type_name("FILE.png");
  // The size stays text here, with its default set in Commands; only the type name shown in the
  // help gives its form.
  c.shot->add_option("--size", c.size, "picture size in pixels (default 1280x720)")->type_name("WxH");

  c.listen = app.add_subcommand("listen",
                                "Play a scenario headless on its fixed frames and write the mix a player would hear "
                                "to a stereo WAV file, through OpenAL Soft's loopback device (no sound card needed). "
                                "The same WAV on every run on one machine.");
  c.listen->add_option("SCENARIO", c.listenRequest.scenario, "scenario file (YAML or JSON)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  c.listen->add_option("--out", c.listenOut, "WAV file to write (16-bit stereo, 48000 Hz)")->required()->type_name("FILE.wav");
  c.listen->add_option("--from", c.listenRequest.from, "unscaled seconds: the mix starts at the first frame at or after it (default 0)")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS");
  // The field starts at -1, which the range does not admit from the command line, so a negative
  // value can only mean that the option was not given.
  c.listen->add_option("--to", c.listenTo, "unscaled seconds: the mix ends here (default: the playtest's end)")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS");
  c.listen->footer("Measure the result with sox: `sox --i FILE.wav`, `sox FILE.wav -n stat`, `sox FILE.wav -n spectrogram -o FILE.png`.");

  c.play = app.add_subcommand("play",
                              "Open a window and play the game with keyboard and mouse, with an inspector beside it. "
                              "The game steps in whole frames of the playtests' frame time on real time.");
  // This is a scene's name and not a path, so it gets no ExistingFile check as the scenarios of
  // shot and listen do.
  c.play->add_option("SCENE", c.options.scene, "scene to start in (default: the first of the build manifest)");
  c.play->add_option("--content", c.options.content, "content folder (default: the game's)")->type_name("DIR");
  c.play->add_option("--prefs", c.options.prefsPath, "preference store file (default: the game's user-data store)")
      ->type_name("PATH");
  c.play->add_option("--record", c.options.record,
                     "write the session as a playtest: the input of every frame, then the scene, the store and "
                     "the HUD at the end; `dread run FILE` replays it")
      ->type_name("FILE.yaml");
  // The lower bound keeps zero and negative steps out: the range runs from 1000 game frames a
  // second down to one.
  c.play->add_option("--frame-time", c.options.frameTime, "seconds per game frame (default 1/60)")
      ->check(kFinite)
      ->check(CLI::Range(0.001, 1.0));
  c.play->add_option("--until", c.options.until, "end the session after this many seconds, as closing the window does")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 1e9))
      ->type_name("SECONDS");
  c.play->add_option("--snapshot", c.snapshot, "write the window's last picture to a PNG file at the end")
      ->type_name("FILE.png");
  c.play->add_option("--size", c.windowSize, "window size (default 1280x720; 1170x540 with --touch)")->type_name("WxH");
  c.play->add_flag("--touch", c.options.touch,
                   "play on a touch screen: the levels' on-screen controls show, fingers (or the left button, as "
                   "one finger) drive them, the game's screen is a 19.5:9 phone's (2340x1080) and a recording "
                   "records the touches");
  c.play->footer(
      "Keys: WASD or arrows walk (Horizontal, Vertical), mouse looks while the game locks the cursor or the right "
      "button is held (Mouse X, Mouse Y), E uses, the left button fires and taps the UI, the wheel scrolls; "
      "Escape, Tab, M, L as the game binds them. F1 hides the inspector, F2 shows colliders and trigger volumes. "
      "With --touch a finger (or a left drag) on the stick walks, on the right half looks, on a button presses it.\n"
      "Editing: a value edited in the inspector is saved into the scene file with its save button or Ctrl+S "
      "(only that value's text changes). When the running scene's file changes on disk it is read again within "
      "a second, the player kept where they stand; a file with an error leaves the old scene running and shows "
      "the error (FILE:LINE:COL) at the bottom of the window. No reload while recording.");
  return c;
}

namespace {
namespace fs = std::filesystem;

// Beside the command (a build tree), or in lib/dread beside its bin folder (an installed one).
std::vector<fs::path> moduleCandidates() {
  // On Linux this link names the running program's own file, so the module is found whatever the
  // working directory is. For /opt/game/bin/dread the candidates are in /opt/game/bin and then in
  // /opt/game/lib/dread. If the link cannot be read, the bare module name is the only candidate.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {fs::path(DREAD_VIEW_MODULE)};
  const fs::path dir = self.parent_path();
  return {dir / DREAD_VIEW_MODULE, dir.parent_path() / "lib" / "dread" / DREAD_VIEW_MODULE};
}
}  // namespace

// Call this after parsing: an App converts to true only once its subcommand was seen on the
// command line. An empty result tells the caller that the choice was not one of these three, which
// differs from exit code 0.
std::optional<int> runCommands(Commands& c) {
  CLI::App* chosen = nullptr;
  for (CLI::App* sub : {c.play, c.shot, c.listen})
    if (sub && *sub) chosen = sub;
  if (!chosen) return std::nullopt;
  // Loaded once and never unloaded: what it made may outlive the call (atexit handlers, threads).
  std::string tried, why;
  // A candidate that does not exist passes the search on to the next. One that exists but fails to
  // load ends it, so the message tells what is wrong with that file and not that another is
  // missing.
  for (const fs::path& path : moduleCandidates()) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      tried += (tried.empty() ? "" : " nor at ") + path.string();
      continue;
    }
    // RTLD_NOW resolves the module's functions at once, so a missing one fails here with a message
    // and not in the middle of a session. RTLD_LOCAL keeps its symbols from being used to resolve
    // those of libraries loaded later.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // dlerror clears its message when read, so it is called once and kept; it may also return
      // null.
      const char* e = dlerror();
      why = e ? e : path.string();
      break;
    }
    // The module's result becomes the exit code. A null symbol falls through to the message below.
    if (auto run = reinterpret_cast<RunChosenFn>(dlsym(module, kRunChosenSymbol))) return run(c, sizeof(Commands));
    why = path.string() + " has no " + kRunChosenSymbol;
    break;
  }
  // why is still empty only when no candidate existed; tried then reads like "A nor at B".
  if (why.empty()) why = "not found at " + tried;
  std::cerr << "dread " << chosen->get_name() << ": cannot load the view module: " << why
            << " (it holds the window, the pictures and the sound; make build builds it beside dread)\n";
  return 2;
}

}  // namespace dread::view
