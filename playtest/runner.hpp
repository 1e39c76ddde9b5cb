#pragma once
// Runs many playtests: the files and folders of `dread run`, picked by -k
// patterns, each in a process of its own (the runtime keeps state per process),
// several at once. One line per playtest as it ends, a closing summary of
// playtests and expectations, and a JUnit report for CI.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/files/diagnostic.hpp"

namespace dread {

struct ScenarioResult;

// What one playtest came to, as a report needs it.
struct PlaytestOutcome {
  std::string file;
  int passed = 0;
  int failed = 0;
  int warnings = 0;
  int runtimeWarnings = 0;  // the runtime's own, in the run
  bool invalid = false;
  std::vector<std::string> failures;  // "what: failure (FILE:LINE)", in run order
  std::vector<std::string> errors;    // why an invalid playtest could not run
  double seconds = 0.0;               // wall-clock time, for reports only
  bool passedRun(bool strict) const {
    return !invalid && failed == 0 && !(strict && warnings + runtimeWarnings > 0);
  }
};

struct RunnerOptions {
  int jobs = 1;
  bool quiet = false;
  bool strict = false;
  bool colour = false;
  std::string junitPath;
  std::string tracePath;  // the traces of every playtest, one after another in file order
  std::string snapshots;
  double timeout = 300;  // wall-clock seconds a playtest may take before it is stopped; 0: no limit
};

// Whether a playtest's path matches a -k pattern: the pattern appears in the
// path, where `*`, `?` and `[..]` are wildcards.
bool matchesPattern(const std::string& path, const std::string& pattern);

// The playtests that `paths` name: a file as it is, a folder every *.yaml and
// *.json playtest beneath it in sorted order (a file that is not valid YAML is
// kept, so that a broken playtest is reported rather than skipped); with
// patterns, only those matching one. Each file once. Errors for paths that do
// not exist.
std::vector<std::string> collectPlaytests(const std::vector<std::string>& paths, const std::vector<std::string>& patterns,
                                          Diagnostics& errors);

// The K-th (1-based) of N slices of `files`: each file goes to the slice its path's
// hash names (FNV-1a of its path within its content folder, the nearest folder at or
// above it with a build.yaml; its folder's name and its own where none is), so a file keeps its
// slice when others are added or removed, and on every machine wherever the tree is
// checked out. Order is kept.
std::vector<std::string> shardOf(const std::vector<std::string>& files, int k, int n);
// Reads "K/N" (1 <= K <= N <= 1000). False with a message in `why`.
bool parseShard(const std::string& text, int& k, int& n, std::string& why);

// Runs each playtest as `dread run FILE` in a child process of `self`, at most
// `jobs` at a time; one that runs longer than `timeout` is killed and fails. Returns 0 when all pass, 1 when some fail, 2 when some are invalid.
int runPlaytests(const std::string& self, const std::vector<std::string>& files, const RunnerOptions& options,
                 std::ostream& out, std::ostream& err);

// Writes a JUnit XML report: one testcase per playtest, whole or not at all. False, with
// "PATH: error: ..." in `error`, when the file cannot be written.
bool writeJunit(const std::string& path, const std::vector<PlaytestOutcome>& outcomes, bool strict, std::string& error);

// Whether the stream goes to a terminal that accepts colour (a tty and no NO_COLOR).
bool colourFor(int fd);

}  // namespace dread
