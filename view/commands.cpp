#include "view/commands.hpp"

#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "view/shot.hpp"

namespace dread::view {

struct Commands {
  CLI::App* shot = nullptr;
  ShotRequest request;
  std::string out, size = "1280x720";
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
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS");
  c.shot->add_option("--out", c.out, "PNG file to write")->required()->type_name("FILE.png");
  c.shot->add_option("--size", c.size, "picture size in pixels (default 1280x720)")->type_name("WxH");
  return c;
}

std::optional<int> runCommands(Commands& c) {
  if (c.shot && *c.shot) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(c.size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0 ||
        w > 8192 || h > 8192) {
      std::cerr << "--size: error: expected WIDTHxHEIGHT, each 1 to 8192 (got '" << c.size << "')\n";
      return 2;
    }
    c.request.width = w;
    c.request.height = h;
    Picture p;
    std::string error;
    if (!shootScenario(c.request, p, error)) {
      std::cerr << error << "\n";
      return 2;
    }
    if (!p.writePng(c.out)) {
      std::cerr << c.out << ": error: cannot write the picture\n";
      return 2;
    }
    std::cout << "wrote " << c.out << " (" << w << "x" << h << ") at " << c.request.at << " s\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace dread::view
