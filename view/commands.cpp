#include "view/commands.hpp"

#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "view/finite.hpp"
#include "view/listen.hpp"
#include "view/shot.hpp"
#include "view/window.hpp"
#include "host/files/output_file.hpp"
#include "host/platform/store.hpp"

namespace dread::view {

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

Commands& addCommands(CLI::App& app) {
  static Commands c;
  c.shot = app.add_subcommand("shot",
                              "Play a scenario headless to a time and render that frame to a PNG file, offscreen "
                              "(EGL without a display). The same picture on every run on one machine.");
  c.shot->add_option("SCENARIO", c.request.scenario, "scenario file (YAML or JSON)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  c.shot->add_option("--at", c.request.at, "unscaled seconds: the first frame at or after it is drawn")
      ->required()
      ->check(kFinite)
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS");
  c.shot->add_option("--out", c.out, "PNG file to write")->required()->type_name("FILE.png");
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
  c.listen->add_option("--to", c.listenTo, "unscaled seconds: the mix ends here (default: the playtest's end)")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS");
  c.listen->footer("Measure the result with sox: `sox --i FILE.wav`, `sox FILE.wav -n stat`, `sox FILE.wav -n spectrogram -o FILE.png`.");

  c.play = app.add_subcommand("play",
                              "Open a window and play the game with keyboard and mouse, with an inspector beside it. "
                              "The game steps in whole frames of the playtests' frame time on real time.");
  c.play->add_option("SCENE", c.options.scene, "scene to start in (default: the first of the build manifest)");
  c.play->add_option("--content", c.options.content, "content folder (default: the game's)")->type_name("DIR");
  c.play->add_option("--prefs", c.options.prefsPath, "preference store file (default: the game's user-data store)")
      ->type_name("PATH");
  c.play->add_option("--record", c.options.record,
                     "write the session as a playtest: the input of every frame, then the scene, the store and "
                     "the HUD at the end; `dread run FILE` replays it")
      ->type_name("FILE.yaml");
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
bool parseSize(const std::string& text, const char* option, int& w, int& h) {
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0 ||
      w > 8192 || h > 8192) {
    std::cerr << option << ": error: expected WIDTHxHEIGHT, each 1 to 8192 (got '" << text << "')\n";
    return false;
  }
  return true;
}
}  // namespace

std::optional<int> runCommands(Commands& c) {
  if (c.play && *c.play) {
    WindowOptions wo;
    if (c.options.touch && c.play->count("--size") == 0) c.windowSize = "1170x540";
    if (!parseSize(c.windowSize, "--size", wo.width, wo.height)) return 2;
    wo.touch = c.options.touch;
    if (c.options.touch) c.options.screenWidth = 2340, c.options.screenHeight = 1080;
    wo.snapshot = c.snapshot;
    if (c.options.content.empty()) c.options.content = defaultContent();
    if (c.options.prefsPath.empty()) c.options.prefsPath = Store::defaultPath();
    // Neither output may replace the store the session reads, nor the other output.
    std::string refused;
    if (!c.options.record.empty()) refused = overwritesInput(c.options.record, "--record", {c.options.prefsPath});
    if (refused.empty() && !c.snapshot.empty())
      refused = overwritesInput(c.snapshot, "--snapshot", {c.options.prefsPath, c.options.record});
    if (!refused.empty()) {
      std::cerr << refused << "\n";
      return 2;
    }
    return playInWindow(c.options, wo, std::cout, std::cerr);
  }
  if (c.listen && *c.listen) {
    if (c.listenTo >= 0.0) {
      if (c.listenTo <= c.listenRequest.from) {
        std::cerr << "--to: error: the end (" << c.listenTo << " s) must come after --from (" << c.listenRequest.from << " s)\n";
        return 2;
      }
      c.listenRequest.to = c.listenTo;
    }
    std::string error = overwritesInput(c.listenOut, "--out", {c.listenRequest.scenario});
    Sound s;
    if (error.empty() && listenScenario(c.listenRequest, s, error) && s.writeWav(c.listenOut, error)) {
      std::cout << "wrote " << c.listenOut << " (" << static_cast<double>(s.frames()) / s.sampleRate << " s from "
                << s.startsAt << " s, stereo " << s.sampleRate << " Hz)\n";
      return 0;
    }
    std::cerr << error << "\n";
    return 2;
  }
  if (c.shot && *c.shot) {
    int w = 0, h = 0;
    if (!parseSize(c.size, "--size", w, h)) return 2;
    c.request.width = w;
    c.request.height = h;
    std::string error = overwritesInput(c.out, "--out", {c.request.scenario});
    Picture p;
    if (error.empty() && shootScenario(c.request, p, error) && p.writePng(c.out, error)) {
      std::cout << "wrote " << c.out << " (" << w << "x" << h << ") at " << c.request.at << " s\n";
      return 0;
    }
    std::cerr << error << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace dread::view
