// dread: runs automated playtests of the game and checks its content.
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/files/content.hpp"
#include "app/harness/check.hpp"
#include "app/harness/scenario.hpp"
#include "app/harness/snapshots.hpp"
#include "app/reference/reference.hpp"
#include "host/platform/store.hpp"
#include "host/files/scenefile.hpp"
#include "view/commands.hpp"

namespace fs = std::filesystem;
using namespace dread;

int main(int argc, char** argv) {
  CLI::App app{
      "dread: the game logic of a first-person horror game and the runtime it runs on.\n"
      "Plays automated playtests (scenarios) against the content and checks content files."};
  app.require_subcommand(1);
  app.footer(
      "Examples:\n"
      "  dread run content/scenarios/demo.yaml            play the demo and print its timeline\n"
      "  dread run SCENARIO --trace run.jsonl --quiet     failures only, every event to a file\n"
      "  dread check content                              check every scene and scenario of the game\n"
      "The scene file and scenario formats are described in host/README.md.");

  ScenarioOptions opt;
  fs::path scenario;
  auto* run = app.add_subcommand("run",
                                 "Play a scenario and print its timeline. Exit 0 when every expectation holds, "
                                 "1 when some fail, 2 for an invalid scenario or content.");
  run->add_option("SCENARIO", scenario, "scenario file (YAML or JSON)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  run->add_option("--trace", opt.tracePath, "also write every event to FILE as JSON Lines")->type_name("FILE");
  run->add_option("--prefs", opt.prefsPath,
                  "preference store file to use; created if absent, and a damaged one is moved aside; "
                  "a file that is not a store is refused and left alone "
                  "(default: a fresh in-memory store, so every run starts the same)")
      ->type_name("PATH")
      ->check([](const std::string& p) {
        const auto foreign = Store::foreignFile(p);
        return foreign ? *foreign + "; nothing was changed" : std::string();
      });
  run->footer(
      "The run simulates time: frames of the scenario's frameTime, as fast as the machine goes.\n"
      "The scenario's 'content:' may name any folder that holds a build.yaml (test content, say), relative to\n"
      "the scenario file; without it, the nearest folder with a build.yaml at or above the file is used.\n"
      "Limits: at most 24 hours of play (until, at) and 10,000,000 frames; frameTime from 0.0001 to 1.");
  std::string snapshots;
  run->add_option("--snapshots", snapshots,
                  "folder for the pictures that `snapshot` steps write (default: snapshots, in the working folder)")
      ->type_name("DIR");
  run->add_flag("--quiet,-q", opt.quiet, "print only failed expectations, warnings and the closing line");
  run->add_flag("--strict", opt.strict, "a warning of the playtest (an input the game never reads, steps out of order, ...) fails the run");

  fs::path target;
  auto* chk = app.add_subcommand("check",
                                 "Validate a scene file, or a content folder (build manifest, assets, every scene and "
                                 "scenario), without running it. Errors are FILE:LINE:COL: error: MESSAGE; exit 2 if any.");
  chk->add_option("PATH", target, "scene file, playtest file, or content folder holding build.yaml")->required()->type_name("PATH");

  std::string describeType;
  bool describeMarkdown = false;
  auto* desc = app.add_subcommand("describe",
                                  "Print every component type a scene can name (or one): its fields with type, default "
                                  "and whether scenes set them, its operations, the hooks it reacts to.");
  desc->add_option("TYPE", describeType, "one component type, such as FuseMission")->type_name("TYPE");
  desc->add_flag("--markdown", describeMarkdown, "write the reference as Markdown (docs/components.md holds it)");
  desc->footer("Regenerate the committed reference: dread describe --markdown > docs/components.md");

  auto& viewCommands = view::addCommands(app);

  CLI11_PARSE(app, argc, argv);
  if (auto code = view::runCommands(viewCommands)) return *code;

  if (*run) {
    if (!snapshots.empty()) setSnapshotFolder(snapshots);
    ScenarioResult r = runScenario(scenario, opt, std::cout, std::cerr);
    if (r.invalid) return 2;
    return r.failed > 0 || (opt.strict && r.warnings > 0) ? 1 : 0;
  }
  if (*chk) return checkPath(target, std::cout, std::cerr);
  if (*desc) return describeTypes(describeType, describeMarkdown, std::cout, std::cerr);
  return 0;
}
