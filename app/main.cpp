// dread: runs automated playtests of the game and checks its content.
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "host/files/content.hpp"
#include "host/core/nearest.hpp"
#include "host/files/output_file.hpp"
#include "host/files/paths.hpp"
#include "playtest/check.hpp"
#include "playtest/runner.hpp"
#include "playtest/scenario.hpp"
#include "playtest/snapshots.hpp"
#include "app/reference/reference.hpp"
#include "host/platform/store.hpp"
#include "host/files/scenefile.hpp"
#include "view/commands.hpp"
#include "view/finite.hpp"

namespace fs = std::filesystem;
using namespace dread;

// Declares all commands and options first, then checks the first word, parses, and hands over to
// the command that was given. The options are bound by reference to the locals below, which hold
// their defaults until app.parse fills them, so they must stay alive and in place until then.
int main(int argc, char** argv) {
  // A file-size limit makes a write fail with EFBIG, which the writers report, instead of
  // killing the process with SIGXFSZ half way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{
      "dread: the game logic of a first-person horror game and the runtime it runs on.\n"
      "Plays automated playtests (scenarios) against the content and checks content files."};
  // Exactly one command is needed, so a bare `dread` is a parse error and ends with exit code 2
  // below.
  app.require_subcommand(1);

  ScenarioOptions opt;
  std::vector<std::string> runPaths, patterns;
  RunnerOptions many;
  // hardware_concurrency may return 0 when the number of cores is unknown; max turns that into one
  // job.
  many.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto* run = app.add_subcommand("run",
                                 "Play a scenario and print its timeline; or several, given as files and folders, in "
                                 "parallel with a line each. Exit 0 when every expectation holds, 1 when some fail, "
                                 "2 for an invalid scenario or content (and for a wrong command line).");
  // ExistingPath makes a mistyped path fail while parsing, before any playtest starts.
  run->add_option("SCENARIO", runPaths,
                  "playtest files (YAML or JSON), or folders: every playtest beneath them, in sorted order")
      ->required()
      ->check(CLI::ExistingPath)
      ->type_name("PATH...");
  // One value per -k, taken as written: CLI11 would otherwise read "[ab]" as a list of one item, ab.
  run->add_option("-k", patterns,
                  "only playtests whose path holds PATTERN (*, ? and [..] are wildcards); given twice, either")
      ->type_name("PATTERN")
      ->allow_extra_args(false);
  run->add_option("-j,--jobs", many.jobs, "playtests run at once, each in a process of its own (default: the cores)")
      ->check(CLI::Range(1, 256))
      ->type_name("N");
  run->add_option("--timeout", many.timeout,
                  "several playtests: seconds of wall-clock time each may take before it is killed and fails "
                  "(0: no limit)")
      ->check(view::kFinite)
      ->check(CLI::NonNegativeNumber)
      ->type_name("SECONDS")
      ->capture_default_str();
  std::string shard;
  run->add_option("--shard", shard,
                  "only the K-th of N stable slices of the playtests found (each file's slice comes from its path within its content folder, the same in every checkout), "
                  "so CI machines share a corpus: --shard 1/3, 2/3 and 3/3 run each playtest once")
      ->type_name("K/N")
      ->check([](const std::string& v) {
        // CLI11 takes an empty string as a pass and any other as the error message. The numbers
        // are dropped here; `shard` keeps the text, which is parsed again once the files are
        // known.
        int k = 0, n = 0;
        std::string why;
        return parseShard(v, k, n, why) ? std::string() : why;
      });
  run->add_option("--junit", many.junitPath, "also write a JUnit XML report, one testcase per playtest")->type_name("FILE");
  run->add_option("--trace", opt.tracePath,
                  "also write every event to FILE as JSON Lines (several playtests: their traces one after another)")
      ->type_name("FILE");
  run->add_option("--prefs", opt.prefsPath,
                  "preference store file to use; created if absent, and a damaged one is moved aside; "
                  "a file that is not a store is refused and left alone "
                  "(default: a fresh in-memory store, so every run starts the same)")
      ->type_name("PATH")
      ->check([](const std::string& p) {
        // The check runs while the command line is parsed, so a file that is refused is never
        // handed to a run.
        const auto foreign = Store::foreignFile(p);
        return foreign ? *foreign + "; nothing was changed" : std::string();
      });
  run->footer(
      "The run simulates time: frames of the scenario's frameTime, as fast as the machine goes.\n"
      "The scenario's 'content:' may name any folder that holds a build.yaml (test content, say), relative to\n"
      "the scenario file; without it, the nearest folder with a build.yaml at or above the file is used.\n"
      "Limits: at most 24 hours of play (until, at) and 10,000,000 frames; frameTime from 0.0001 to 1.\n"
      "One file prints its timeline. Several files, a folder or -k print a line per playtest as it ends\n"
      "([3/12] PASS FILE  8 passed), its failures beneath it, then a summary; colour on a terminal unless NO_COLOR.\n"
      "Examples:\n"
      "  dread run content/scenarios/demo.yaml                  the timeline of one playtest\n"
      "  dread run content/scenarios -k 'story/*door' -j 4      matching playtests, four at a time\n"
      "  dread run content tests/content --junit report.xml     every playtest, with a report for CI");
  std::string snapshots;
  run->add_option("--snapshots", snapshots,
                  "folder for the pictures that `snapshot` steps write (default: snapshots, in the working folder)")
      ->type_name("DIR");
  run->add_flag("--quiet,-q", opt.quiet, "print only failed expectations, warnings and the closing line");
  run->add_flag("--strict", opt.strict, "a warning fails the run: of the playtest (an input the game never reads, steps out of order, ...) "
                "or of the runtime in the run (a missing reference, an unknown value, ...)");

  std::vector<fs::path> targets;
  std::string checkFormat = "text";
  auto* chk = app.add_subcommand("check",
                                 "Validate a scene file, or a content folder (build manifest, assets, every scene and "
                                 "scenario), without running it. Errors are FILE:LINE:COL: error: MESSAGE; exit 2 if any.");
  // Unlike SCENARIO, this has no ExistingPath check, so a path that does not exist gets as far as
  // checkPaths.
  chk->add_option("PATH", targets,
                  "scene files, playtest files, build.yaml or assets.yaml, or content folders holding build.yaml")
      ->required()
      ->type_name("PATH...");
  chk->add_option("--format", checkFormat,
                  "text: FILE:LINE:COL lines on stderr; json: one JSON object a line on stdout "
                  "(file, line, column, severity, message), the closing line on stderr")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT")
      ->capture_default_str();
  chk->footer(
      "Examples:\n"
      "  dread check content                              the manifest, assets, every scene and playtest of the game\n"
      "  dread check content/scenes/level1.yaml           one scene, against the manifest and assets of its folder\n"
      "  dread check content/scenarios/demo.yaml          one playtest: its steps, and its paths in every scene it can be in\n"
      "  dread check content/build.yaml content/assets.yaml   the manifest and the assets alone\n"
      "  dread check a.yaml b.yaml --format json          several files, diagnostics as JSON lines for an editor or CI\n"
      "Warnings (FILE:LINE:COL: warning: ...) do not change the exit code.\n");

  std::string describeType;
  bool describeMarkdown = false;
  auto* desc = app.add_subcommand("describe",
                                  "Print every component type a scene can name (or one): its fields with type, default "
                                  "and whether scenes set them, its operations, the hooks it reacts to.");
  // Left out, the type stays empty, which describeTypes takes as a request for every type.
  desc->add_option("TYPE", describeType, "one component type, such as FuseMission")->type_name("TYPE");
  desc->add_flag("--markdown", describeMarkdown, "write the reference as Markdown (docs/components.md holds it)");
  desc->footer("Regenerate the committed reference: dread describe --markdown > docs/components.md");

  std::string schemaKind = "scene";
  auto* schema = app.add_subcommand("schema",
                                    "Print the JSON Schema of scene files (default) or of playtests, for an editor "
                                    "with a YAML language server: completion of types, fields and enum values.");
  // No check here: printSchema gets the word as typed, and its result becomes the exit code.
  schema->add_option("KIND", schemaKind, "scene or playtest")->type_name("KIND");
  schema->footer(
      "Write it to a file and name it on the first line of a YAML file:\n"
      "  dread schema > scene.schema.json; dread schema playtest > playtest.schema.json\n"
      "  # yaml-language-server: $schema=../../scene.schema.json");

  // Must come before the list of command names is built below, or the commands added here would be
  // reported as unknown. The reference is kept because runCommands needs the same object after
  // parsing.
  auto& viewCommands = view::addCommands(app);
  // After the subcommands, which would otherwise take it as their own.
  app.footer(
      "Examples:\n"
      "  dread run content/scenarios/demo.yaml            play the demo and print its timeline\n"
      "  dread run content tests/content -k walkthrough   every playtest whose path holds the word, in parallel\n"
      "  dread run SCENARIO --trace run.jsonl --quiet     failures only, every event to a file\n"
      "  dread check content                              check every scene and scenario of the game\n"
      "The scene file and scenario formats are described in host/README.md.");

  // A first word that is no command: say so, with the commands there are (CLI11 would call it an extra argument).
  if (argc > 1 && argv[1][0] != '-') {
    // A first argument that starts with a dash is left to CLI11, so `dread --help` does not come
    // here. An empty first argument does, and is reported as an unknown command.
    const std::string word = argv[1];
    std::vector<std::string> names;
    // With a filter, get_subcommands returns the declared commands that pass it, here all of them,
    // parsed or not. Without one it returns those found on the command line, which is what the
    // error handler below uses.
    for (auto* sub : app.get_subcommands([](CLI::App*) { return true; })) names.push_back(sub->get_name());
    if (std::find(names.begin(), names.end(), word) == names.end()) {
      std::string list;
      for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
      std::cerr << "dread: unknown command '" << word << "'" << didYouMean(word, names) << " (commands: " << list
                << "; dread --help shows the usage)\n";
      return 2;
    }
  }
  // A wrong command line is exit 2, as an invalid playtest is, with the one line that says what to do.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help and version exceptions derive from ParseError, so their handlers must come before
    // that one; otherwise --help would end as a wrong command line with exit code 2. app.exit
    // prints the text and returns the code.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string command = "dread";
    // Names the command as far as parsing got, so a bad option of run is reported as "dread run:
    // ..." and points to `dread run --help`.
    for (auto* sub : app.get_subcommands()) command += " " + sub->get_name();
    std::cerr << command << ": " << e.what() << " (" << command << " --help shows the usage)\n";
    return 2;
  }
  // A code from the view commands ends the program here; without one, control goes on to the
  // commands below.
  if (auto code = view::runCommands(viewCommands)) return *code;

  if (*run) {
    // An output must not replace a playtest it reads, nor the other output.
    std::vector<fs::path> inputs(runPaths.begin(), runPaths.end());
    // The preference store counts as an input too, so that neither --junit nor --trace can name it
    // and overwrite it.
    inputs.push_back(opt.prefsPath);
    std::string refused;
    if (!many.junitPath.empty()) refused = overwritesInput(many.junitPath, "--junit", inputs);
    if (refused.empty() && !opt.tracePath.empty()) {
      // The report joins the inputs only after its own check, as it would otherwise clash with
      // itself. From here on, --trace is refused if it names the same file.
      inputs.push_back(many.junitPath);
      refused = overwritesInput(opt.tracePath, "--trace", inputs);
    }
    // Both refusals come before anything has run or been written.
    if (!refused.empty()) {
      std::cerr << refused << "\n";
      return 2;
    }
    // Any -k or --shard selects the form for several playtests, even with a single file: `dread
    // run a.yaml -k a` prints a line per playtest and no timeline.
    const bool one = runPaths.size() == 1 && patterns.empty() && shard.empty() && pathKind(runPaths[0]) != PathKind::Folder;
    if (one) {
      // One file: its timeline, as ever (the form that ctest and the cross-build comparison read).
      if (!snapshots.empty()) setSnapshotFolder(snapshots);
      // Runs in this process, so --jobs and --timeout have no effect on a single file.
      ScenarioResult r = runScenario(runPaths[0], opt, std::cout, std::cerr);
      if (!many.junitPath.empty()) {
        // The members are filled by position, so this list must follow the order in which
        // PlaytestOutcome declares them.
        PlaytestOutcome o{runPaths[0], r.passed, r.failed, r.warnings, r.runtimeWarnings, r.invalid, r.failures, r.errors, 0.0};
        // The report is written before the result is judged, so an invalid playtest gets one too.
        // If writing fails, the exit code is 2 even when every expectation held.
        if (std::string error; !writeJunit(many.junitPath, {o}, opt.strict, error)) {
          std::cerr << error << "\n";
          return 2;
        }
      }
      if (r.invalid) return 2;
      // The || binds tighter than the ?:, so the whole condition picks the code. With no failure
      // and one warning the result is 0, or 1 under --strict.
      return r.failed > 0 || (opt.strict && r.warnings + r.runtimeWarnings > 0) ? 1 : 0;
    }
    // Decided before the folders are searched, so --prefs is refused even for a folder that holds
    // a single playtest.
    if (!opt.prefsPath.empty()) {
      std::cerr << "dread: --prefs names one store, and playtests run side by side would share it; give one file "
                   "(dread run --help shows the usage)\n";
      return 2;
    }
    Diagnostics errors;
    auto files = collectPlaytests(runPaths, patterns, errors);
    for (auto& d : errors) std::cerr << d.format() << "\n";
    // One error is enough to stop: all of them are printed first, and no part of the list is
    // played.
    if (!errors.empty()) return 2;
    // The check above knew only the paths as typed. Now that folders are expanded, an output that
    // names a playtest inside one can be refused too. It uses the list from before the shard is
    // cut, so playtests of other slices are covered as well.
    const std::vector<fs::path> found(files.begin(), files.end());
    for (const auto& [path, option] : {std::pair{many.junitPath, "--junit"}, std::pair{opt.tracePath, "--trace"}})
      if (!path.empty())
        if (auto e = overwritesInput(path, option, found); !e.empty()) {
          std::cerr << e << "\n";
          return 2;
        }
    // An empty list skips this block and reaches the "no playtest" error below; a slice with
    // nothing in it is a success and returns from here.
    if (!shard.empty() && !files.empty()) {
      int k = 0, n = 0;
      std::string why;
      // The result can be ignored, because the option's own check has already accepted this same
      // text.
      parseShard(shard, k, n, why);
      // Taken before `files` is replaced by the slice, so the message can give the full number.
      const size_t all = files.size();
      files = shardOf(files, k, n);
      if (files.empty()) {
        // Nothing of this slice is no failure: another machine runs them all.
        std::cout << "shard " << shard << " holds none of the " << all << " playtests found\n";
        // The report is written even with no testcase in it, so a CI step that collects it finds a
        // file for an empty slice too.
        if (std::string error; !many.junitPath.empty() && !writeJunit(many.junitPath, {}, opt.strict, error)) {
          std::cerr << error << "\n";
          return 2;
        }
        return 0;
      }
    }
    if (files.empty()) {
      std::string shown;
      // Two patterns a and b read as "matches -k 'a' or 'b'", as a playtest needs to match only
      // one of them.
      for (auto& k : patterns) shown += (shown.empty() ? "" : " or ") + ("'" + k + "'");
      std::cerr << "dread: no playtest " << (patterns.empty() ? "found" : "matches -k " + shown)
                << " (dread run --help shows the usage)\n";
      return 2;
    }
    // These options are bound to `opt`, which the single-file form uses directly, so they have to
    // be copied over for the runner. A new option shared by both forms needs a line here too.
    many.quiet = opt.quiet;
    many.strict = opt.strict;
    many.tracePath = opt.tracePath;
    many.snapshots = snapshots;
    many.colour = colourFor(STDOUT_FILENO);
    std::error_code ec;
    // On Linux this link leads to the running executable. argv[0] may be a bare name found through
    // PATH, so it serves only when the link cannot be read. `ec` is set by this call and must be
    // tested after it.
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    return runPlaytests(ec ? std::string(argv[0]) : self, files, many, std::cout, std::cerr);
  }
  // The option accepts only text and json, so whatever is not json here is text.
  if (*chk) return checkPaths(targets, checkFormat == "json" ? CheckFormat::Json : CheckFormat::Text, std::cout, std::cerr);
  if (*desc) return describeTypes(describeType, describeMarkdown, std::cout, std::cerr);
  if (*schema) return printSchema(schemaKind, std::cout, std::cerr);
  return 0;
}
