// The view's subcommands at work, in the view module: the command has parsed their options.
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "view/commands.hpp"
#include "view/listen.hpp"
#include "view/shot.hpp"
#include "view/window.hpp"
#include "host/files/output_file.hpp"
#include "host/platform/store.hpp"

namespace dread::view {

namespace {
// Sets w and h and returns true, or prints the error under the option's name. On false, w and h
// may already hold what was read, so callers must not use them.
bool parseSize(const std::string& text, const char* option, int& w, int& h) {
  char x = 0, rest = 0;
  // The last %c matches only when text follows the second number, so a count of exactly 3 means
  // nothing trails: "1170x540" gives 3, "1170x540p" gives 4 and is refused.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0 ||
      w > 8192 || h > 8192) {
    std::cerr << option << ": error: expected WIDTHxHEIGHT, each 1 to 8192 (got '" << text << "')\n";
    return false;
  }
  return true;
}

// Runs the first of play, listen and shot that was parsed and returns the process's exit code: 2
// for refused options or failed work, 0 when none was chosen.
int runChosen(Commands& c) {
  if (c.play && *c.play) {
    WindowOptions wo;
    // A count of zero means --size was not given, so a size the user typed wins over the touch
    // default.
    if (c.options.touch && c.play->count("--size") == 0) c.windowSize = "1170x540";
    if (!parseSize(c.windowSize, "--size", wo.width, wo.height)) return 2;
    wo.touch = c.options.touch;
    // Twice the default touch window each way (2 x 1170 by 2 x 540), and set even when --size
    // chose another window.
    if (c.options.touch) c.options.screenWidth = 2340, c.options.screenHeight = 1080;
    wo.snapshot = c.snapshot;
    if (c.options.content.empty()) c.options.content = defaultContent();
    // Must be filled in before the overwrite checks below, which compare the outputs with this
    // path.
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
    // A negative end means --to was not given, and the request keeps its own end. An end equal to
    // the start is refused too, so --from 5 --to 5 stops here.
    if (c.listenTo >= 0.0) {
      if (c.listenTo <= c.listenRequest.from) {
        std::cerr << "--to: error: the end (" << c.listenTo << " s) must come after --from (" << c.listenRequest.from << " s)\n";
        return 2;
      }
      c.listenRequest.to = c.listenTo;
    }
    std::string error = overwritesInput(c.listenOut, "--out", {c.listenRequest.scenario});
    Sound s;
    // Each step runs only if the one before succeeded, so a refused output path is neither
    // rendered nor written, and whichever step failed leaves its reason in error.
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
  return 0;
}
}  // namespace

}  // namespace dread::view

// What the command looks up when it loads the module.
extern "C" __attribute__((visibility("default"))) int dread_view_run_chosen(dread::view::Commands& c,
                                                                           std::size_t commandsSize) {
  // The command and this module share Commands by reference, so both must agree on its layout. The
  // size is compared before any member is read.
  if (commandsSize != sizeof(dread::view::Commands)) {
    std::cerr << "dread: the view module was built with another dread (rebuild both: make build)\n";
    return 2;
  }
  return dread::view::runChosen(c);
}
