/*
 * Runs a set of playtests as child processes and turns what each child leaves behind into printed
 * lines, a joint trace, a JUnit report and an exit code. collectPlaytests picks the files and
 * shardOf can narrow them to one slice; runPlaytests then starts `self` once per file, with a
 * trace and an error file per index in a temporary folder. When a child ends, readOutcome fills
 * its PlaytestOutcome from those two files, and the exit status or the time limit may correct it
 * before it is reported. The signal handler shares one flag with the main loop, which polls it to
 * stop starting children and wind down.
 */
#include "playtest/runner.hpp"

#include <fnmatch.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "playtest/scenario.hpp"
#include "host/files/yamlfile.hpp"
#include "host/files/output_file.hpp"
#include "host/files/paths.hpp"

extern char** environ;

namespace dread {

namespace fs = std::filesystem;

namespace {

// A signal handler may portably write little more than a volatile sig_atomic_t, so it sets this
// flag and leaves the killing, waiting and tidying to the loop in runPlaytests.
volatile sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

// These three characters open the wildcards of fnmatch; a pattern without them is a plain
// substring in matchesPattern.
bool hasWildcard(const std::string& p) { return p.find_first_of("*?[") != std::string::npos; }

// Applied to files found in a folder, not to a file named outright. The comparison is
// case-sensitive, so "a.YAML" in a folder is passed over.
bool isPlaytestFile(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".yaml" || ext == ".yml" || ext == ".json";
}

// A file under a folder counts when it is a playtest, or when it is not YAML at
// all (a broken playtest is reported, never silently left out).
bool belongsToRun(const fs::path& p) {
  std::string bytes, why;
  // A file that cannot be read stays in the run too, so that its child reports the failure.
  if (!readContentFile({}, p, bytes, why)) return true;
  yaml::Document tree;
  Diagnostics errors;
  return !parseYamlText(bytes, p.string(), tree, errors) || looksLikeScenario(tree.root());
}

// Gives an empty string when the file cannot be opened, so a child that left no trace adds nothing
// to the joint trace and has no error lines.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What a child's trace and error output say about its playtest.
void readOutcome(PlaytestOutcome& o, const fs::path& trace, const fs::path& errors) {
  // Looks for the "summary" record that runScenario writes last. Its counts and messages become
  // the outcome; without it the playtest is invalid and its error output stands in for the
  // messages.
  std::ifstream in(trace);
  std::string line;
  bool summarised = false;
  while (std::getline(in, line)) {
    // Exceptions are turned off, so a line cut short by a crash parses to a discarded value, which
    // is no object and is skipped like any other record.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || j.value("kind", "") != "summary" || !j.contains("value")) continue;
    const auto& v = j["value"];
    o.passed = v.value("passed", 0);
    o.failed = v.value("failed", 0);
    o.warnings = v.value("warnings", 0);
    o.runtimeWarnings = v.value("runtimeWarnings", 0);
    o.invalid = v.value("result", "") == "invalid";
    if (v.contains("failures")) o.failures = v["failures"].get<std::vector<std::string>>();
    if (v.contains("errors")) o.errors = v["errors"].get<std::vector<std::string>>();
    summarised = true;
  }
  if (summarised) return;
  // No closing record: the run ended early (a crash, a usage error). Its own words say why.
  o.invalid = true;
  // Each non-empty line becomes an error of its own; the first ends up on the playtest's report
  // line and the others beneath it.
  std::istringstream err(readFile(errors));
  while (std::getline(err, line))
    if (!line.empty()) o.errors.push_back(line);
}

// Callers paint unconditionally: with `on` false the text comes back unchanged. The codes are ANSI
// ones, so fail("FAIL") puts ESC[31m before the word and ESC[0m after it.
struct Colours {
  bool on;
  std::string paint(const std::string& code, const std::string& text) const {
    return on ? "\033[" + code + "m" + text + "\033[0m" : text;
  }
  std::string pass(const std::string& t) const { return paint("32", t); }
  std::string fail(const std::string& t) const { return paint("31", t); }
  std::string invalid(const std::string& t) const { return paint("35", t); }
  std::string warn(const std::string& t) const { return paint("33", t); }
  std::string dim(const std::string& t) const { return paint("2", t); }
};

// Leaves out zero failures and warnings: 3 passed, 0 failed and 1 warning give "3 passed, 1
// warning". The runtime's own warnings are not part of it.
std::string counts(const PlaytestOutcome& o) {
  std::string s = std::to_string(o.passed) + " passed";
  if (o.failed) s += ", " + std::to_string(o.failed) + " failed";
  if (o.warnings) s += ", " + std::to_string(o.warnings) + (o.warnings == 1 ? " warning" : " warnings");
  return s;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string xmlEscape(const std::string& s) {
  std::string out;
  // Read as unsigned, since the bytes of a UTF-8 sequence would be negative in a signed char and
  // fall under the control character test below.
  for (unsigned char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      // An XML parser turns a raw newline or tab in an attribute into a space; written as a
      // character reference it survives, and the same text serves in element content.
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default:
        // Control characters have no place in XML 1.0; the rest (UTF-8 included) passes.
        if (c < 0x20 && c != '\r') out += '?';
        else out += static_cast<char>(c);
    }
  }
  return out;
}

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

}  // namespace

// Without wildcards this is a substring search. With them the pattern may start and end anywhere,
// and as fnmatch gets no flags `*` also crosses slashes: "menu*open" matches
// "ui/menu/door_open.yaml".
bool matchesPattern(const std::string& path, const std::string& pattern) {
  if (!hasWildcard(pattern)) return path.find(pattern) != std::string::npos;
  return fnmatch(("*" + pattern + "*").c_str(), path.c_str(), 0) == 0;
}

std::vector<std::string> collectPlaytests(const std::vector<std::string>& paths, const std::vector<std::string>& patterns,
                                          Diagnostics& errors) {
  std::vector<std::string> found;
  std::set<std::string> seen;
  // Filters by the patterns first, then drops repeats. Paths are compared in normalised form, so
  // "a/./b.yaml" after "a/b.yaml" is a repeat, and the spelling met first is the one kept.
  const auto take = [&](const std::string& p) {
    if (!patterns.empty() &&
        std::none_of(patterns.begin(), patterns.end(), [&](const std::string& k) { return matchesPattern(p, k); }))
      return;
    if (seen.insert(fs::path(p).lexically_normal().string()).second) found.push_back(p);
  };
  for (const std::string& p : paths) {
    std::string error;
    const PathKind kind = pathKind(p, error);
    if (kind == PathKind::Folder) {
      for (auto& f : listFiles(p, true, errors))
        if (isPlaytestFile(f) && belongsToRun(f)) take(f.string());
    } else if (kind == PathKind::Unreadable) {
      errors.push_back({p, 0, 0, error});
    } else if (kind != PathKind::Missing) {
      // A file named outright skips the extension and content tests: if it is no playtest, its
      // child says so.
      take(p);
    } else {
      errors.push_back({p, 0, 0, "no such file or folder"});
    }
  }
  return found;
}

// Each file's slice depends on its own key alone, so the N slices do not overlap and together hold
// all the files. Needs n of at least 1, which parseShard ensures. With n = 4, a hash whose
// remainder is 1 belongs to k = 2.
std::vector<std::string> shardOf(const std::vector<std::string>& files, int k, int n) {
  std::vector<std::string> out;
  for (auto& f : files) {
    uint64_t h = 14695981039346656037ull;
    std::error_code ec;
    const fs::path file = fs::absolute(f, ec).lexically_normal();
    const fs::path root = findContentRoot(file.parent_path());
    // findContentRoot hands back the folder it was given when it finds no build.yaml, so the file
    // has to be looked for again to tell the two cases apart.
    const bool within = !ec && pathKind(root / "build.yaml") != PathKind::Missing;
    const fs::path tail = file.parent_path().filename() / file.filename();
    // The generic form has forward slashes on every platform, which keeps the hash the same across
    // machines.
    const std::string key = (within ? file.lexically_relative(root) : tail).generic_string();
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    if (static_cast<int>(h % static_cast<uint64_t>(n)) == k - 1) out.push_back(f);
  }
  return out;
}

// Takes digits alone on both sides of the slash: "2/4" gives k = 2 and n = 4, while "+2/4", "2/"
// and "2" are refused. On a false return k or n may already have been written.
bool parseShard(const std::string& text, int& k, int& n, std::string& why) {
  const size_t slash = text.find('/');
  auto whole = [](const std::string& s, int& v) {
    // Four digits are enough for the highest N, 1000, and keep stoi from meeting a number it
    // cannot hold.
    if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(s);
    return true;
  };
  if (slash == std::string::npos || !whole(text.substr(0, slash), k) || !whole(text.substr(slash + 1), n)) {
    why = "--shard expects K/N, such as 2/4 (the second of four slices), got '" + text + "'";
    return false;
  }
  if (n < 1 || n > 1000 || k < 1 || k > n) {
    why = "--shard K/N needs 1 <= K <= N <= 1000, got '" + text + "'";
    return false;
  }
  return true;
}

bool colourFor(int fd) {
  // An empty NO_COLOR counts as not set.
  const char* no = std::getenv("NO_COLOR");
  if (no && *no) return false;
  return isatty(fd) != 0;
}

bool writeJunit(const std::string& path, const std::vector<PlaytestOutcome>& outcomes, bool strict, std::string& error) {
  // The totals stand in attributes of the root element, so they are counted before anything is
  // written. An outcome is an error, a failure or neither, with invalid tested first.
  int failures = 0, errors = 0;
  double total = 0;
  for (auto& o : outcomes) {
    total += o.seconds;
    if (o.invalid) ++errors;
    else if (!o.passedRun(strict)) ++failures;
  }
  OutputFile file(path, "the JUnit report");
  if (!file.open(error)) return false;
  std::ostream& x = file.stream();
  const std::string counts = " tests=\"" + std::to_string(outcomes.size()) + "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) + "\" time=\"" + seconds(total) + "\"";
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x << "<testsuites name=\"dread run\"" << counts << ">\n";
  // A suite per playtest: the schema strict consumers check (the Jenkins xUnit plugin's junit-10.xsd) lets
  // properties stand on a suite alone, and the file and the number of checks are the playtest's.
  for (auto& o : outcomes) {
    const fs::path f(o.file);
    const bool failed = !o.invalid && !o.passedRun(strict);
    x << "  <testsuite name=\"" << xmlEscape(o.file) << "\" tests=\"1\" failures=\"" << (failed ? 1 : 0)
      << "\" errors=\"" << (o.invalid ? 1 : 0) << "\" skipped=\"0\" time=\"" << seconds(o.seconds) << "\">\n";
    x << "    <properties>\n";
    x << "      <property name=\"file\" value=\"" << xmlEscape(o.file) << "\"/>\n";
    x << "      <property name=\"assertions\" value=\"" << (o.passed + o.failed) << "\"/>\n";
    x << "    </properties>\n";
    x << "    <testcase classname=\"" << xmlEscape(f.parent_path().string()) << "\" name=\"" << xmlEscape(o.file)
      << "\" time=\"" << seconds(o.seconds) << "\"";
    if (o.passedRun(strict)) {
      x << "/>\n  </testsuite>\n";
      continue;
    }
    x << ">\n";
    if (o.invalid) {
      // The first message goes into the attribute, which report viewers show as the headline, and
      // the full list into the element's text.
      const std::string first = o.errors.empty() ? "the playtest could not run" : o.errors.front();
      std::string all;
      for (auto& e : o.errors) all += e + "\n";
      x << "      <error type=\"invalid\" message=\"" << xmlEscape(first) << "\">" << xmlEscape(all) << "</error>\n";
    } else if (o.failed > 0) {
      std::string all;
      for (auto& e : o.failures) all += e + "\n";
      x << "      <failure type=\"expectation\" message=\""
        << xmlEscape(plural(o.failed, "expectation failed", "expectations failed") + ": " +
                     (o.failures.empty() ? "" : o.failures.front()))
        << "\">" << xmlEscape(all) << "</failure>\n";
    } else {
      // Reached when nothing failed and the playtest is not invalid, yet passedRun said no: that
      // leaves warnings under strict, of the playtest's own or of the runtime.
      x << "      <failure type=\"warning\" message=\""
        << xmlEscape(plural(o.warnings + o.runtimeWarnings, "warning", "warnings") + " with --strict") << "\"/>\n";
    }
    x << "    </testcase>\n  </testsuite>\n";
  }
  x << "</testsuites>\n";
  return file.commit(error);
}

// Keeps up to `jobs` children going, collects each as it ends, then writes the trace, the summary
// line and the JUnit report. Outcomes are stored by file index, so reports follow the order of
// `files` while progress lines follow the order of finishing.
int runPlaytests(const std::string& self, const std::vector<std::string>& files, const RunnerOptions& options,
                 std::ostream& out, std::ostream& err) {
  using Clock = std::chrono::steady_clock;
  const Colours c{options.colour};
  const auto started = Clock::now();
  std::error_code ec;
  // The process id in the name keeps runners working at the same time out of each other's files.
  const fs::path work = fs::temp_directory_path(ec) / ("dread-run-" + std::to_string(getpid()));
  fs::create_directories(work, ec);
  if (ec) {
    err << "dread run: cannot make a working folder under " << fs::temp_directory_path(ec).string() << "\n";
    return 2;
  }
  struct Running {
    size_t index;
    Clock::time_point since;
    bool overTime = false;
  };
  std::map<pid_t, Running> running;
  std::vector<PlaytestOutcome> outcomes(files.size());
  const auto fileOf = [&](size_t i, const char* ext) { return work / (std::to_string(i) + ext); };
  // At least one, or the loop below would turn forever without starting a child.
  const int jobs = std::max(1, options.jobs);
  size_t next = 0, done = 0;
  const std::string width = std::to_string(files.size());
  bool spawnFailed = false, outputFailed = false;
  const bool limited = options.timeout > 0;
  const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));

  const auto spawn = [&](size_t i) {
    // `argv` points into these strings, so `args` must be complete before the pointers are taken
    // and must outlive posix_spawn.
    std::vector<std::string> args{self, "run", "--quiet", "--trace", fileOf(i, ".jsonl").string()};
    if (!options.snapshots.empty()) args.insert(args.end(), {"--snapshots", options.snapshots});
    args.insert(args.end(), {"--", files[i]});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's printed output is dropped, since its trace carries the result; its error output
    // is kept in case no summary gets written.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, fileOf(i, ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and takes `self` as a path
    // without searching PATH.
    const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    outcomes[i].file = files[i];
    if (rc != 0) {
      outcomes[i].invalid = true;
      outcomes[i].errors.push_back("dread run: cannot start " + self + ": " + std::strerror(rc));
      spawnFailed = true;
      return false;
    }
    running[pid] = {i, Clock::now()};
    return true;
  };

  // Counts the playtest as done, so it must be called exactly once for each file: the main loop
  // ends by this count.
  const auto report = [&](const PlaytestOutcome& o) {
    ++done;
    const std::string n = std::to_string(done);
    std::string word = o.invalid ? c.invalid("INVALID") : !o.passedRun(options.strict) ? c.fail("FAIL") : c.pass("PASS");
    std::string tail = o.invalid ? (o.errors.empty() ? std::string() : o.errors.front()) : counts(o);
    out << c.dim("[" + n + "/" + width + "]") << " " << word << " " << o.file << "  " << tail << "\n";
    if (!options.quiet || o.failed || o.invalid) {
      for (auto& f : o.failures) out << "    " << c.fail("FAIL") << " " << f << "\n";
      // Starts at 1 because an invalid playtest shows its first error on the line above.
      for (size_t e = 1; e < o.errors.size(); ++e) out << "    " << o.errors[e] << "\n";
    }
    out.flush();
  };

  // Ctrl-C reaches the children too (one process group); the runner stops starting
  // new ones, waits for those running and takes its working folder away.
  struct sigaction stop {}, oldInt {}, oldTerm {};
  // The flags stay zero, so without SA_RESTART a signal makes a blocking waitpid return EINTR,
  // which the loop relies on to notice the interrupt.
  stop.sa_handler = onInterrupt;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, &oldInt);
  sigaction(SIGTERM, &stop, &oldTerm);
  if (oldInt.sa_handler == SIG_IGN) sigaction(SIGINT, &oldInt, nullptr);  // a background job keeps ignoring it
  interrupted = 0;
  bool forwarded = false;  // the interrupt passed on to the children
  // After an interrupt the loop goes on until the running children have been collected, since the
  // folder they write to is removed afterwards.
  while (done < files.size() && !(interrupted && running.empty())) {
    while (!interrupted && next < files.size() && static_cast<int>(running.size()) < jobs) {
      const size_t i = next++;
      // A child that never started will not turn up in waitpid, so its outcome is reported here.
      if (!spawn(i)) report(outcomes[i]);
    }
    if (running.empty()) continue;
    int status = 0;
    // Without a limit the runner sleeps in waitpid; with one it looks in often
    // enough to stop a child that hangs soon after its time is up.
    const pid_t pid = waitpid(-1, &status, limited ? WNOHANG : 0);
    // A signal sent to the runner alone does not reach the children, so it is passed on to them.
    // This is the path without a time limit; the polling path below forwards it once itself.
    if (pid < 0 && errno == EINTR) {
      for (auto& [child, _] : running) kill(child, SIGTERM);
      continue;
    }
    if (pid < 0) break;
    if (pid == 0) {
      const auto now = Clock::now();
      for (auto& [child, r] : running) {
        if (interrupted && !forwarded) kill(child, SIGTERM);
        // The mark keeps the kill from being repeated at each look, and tells the code that
        // collects the child why it died.
        if (!r.overTime && now - r.since > limit) {
          r.overTime = true;
          kill(child, SIGKILL);
        }
      }
      forwarded = forwarded || interrupted;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    auto it = running.find(pid);
    // A child this loop did not start, such as one inherited across exec, is ignored.
    if (it == running.end()) continue;
    const size_t i = it->second.index;
    const bool overTime = it->second.overTime;
    PlaytestOutcome& o = outcomes[i];
    o.seconds = std::chrono::duration<double>(Clock::now() - it->second.since).count();
    running.erase(it);
    // Read once the child has ended, when its files can no longer grow. The adjustments below
    // build on the result, so they come after it.
    readOutcome(o, fileOf(i, ".jsonl"), fileOf(i, ".err"));
    if (overTime) {
      // It ran, but not to its end: a failure of the playtest, not of its file.
      o.invalid = false;
      o.errors.clear();
      // One more failure makes passedRun false with or without strict.
      ++o.failed;
      o.failures.insert(o.failures.begin(), o.file + ": error: still running after the time limit of " +
                                                 seconds(options.timeout) + " s (--timeout); it was stopped");
    } else if (WIFSIGNALED(status)) {
      o.invalid = true;
      // Put in front of the child's own words, so that the signal is what the report line shows.
      o.errors.insert(o.errors.begin(), o.file + ": error: the run ended with signal " + std::to_string(WTERMSIG(status)));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) > 2) {
      // Exit codes 0, 1 and 2 need no note here, as the summary or the error output has already
      // told the outcome.
      o.invalid = true;
      o.errors.insert(o.errors.begin(), o.file + ": error: the run exited " + std::to_string(WEXITSTATUS(status)));
    }
    report(o);
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  if (interrupted) {
    fs::remove_all(work, ec);
    err << "dread run: interrupted after " << done << " of " << files.size() << " playtests\n";
    // The shell's convention for a run ended by Ctrl-C, 128 plus signal 2. No joint trace, summary
    // line or JUnit report is written.
    return 130;
  }
  // The traces one after another, in the order of the files, each opening with its playtest record.
  if (!options.tracePath.empty()) {
    OutputFile t(options.tracePath, "the trace file");
    std::string error;
    if (t.open(error)) {
      // Must happen before the working folder is removed below.
      for (size_t i = 0; i < files.size(); ++i) t.write(readFile(fileOf(i, ".jsonl")));
      t.commit(error);
    }
    if (!error.empty()) {
      err << error << "\n";
      outputFailed = true;
    }
  }
  fs::remove_all(work, ec);

  int passed = 0, failed = 0, invalid = 0, checksPassed = 0, checksFailed = 0, warnings = 0;
  for (auto& o : outcomes) {
    if (o.invalid) ++invalid;
    else if (o.passedRun(options.strict)) ++passed;
    else ++failed;
    checksPassed += o.passed;
    checksFailed += o.failed;
    warnings += o.warnings;
  }
  const double took = std::chrono::duration<double>(Clock::now() - started).count();
  std::string line = plural(static_cast<int>(files.size()), "playtest", "playtests") + ": " +
                     (passed ? c.pass(std::to_string(passed) + " passed") : "0 passed") + ", " +
                     (failed ? c.fail(std::to_string(failed) + " failed") : "0 failed") + ", " +
                     (invalid ? c.invalid(std::to_string(invalid) + " invalid") : "0 invalid") + "; expectations: " +
                     std::to_string(checksPassed) + " passed, " + std::to_string(checksFailed) + " failed";
  if (warnings) line += "; " + c.warn(plural(warnings, "warning", "warnings"));
  out << line << " (" << seconds(took) << " s)\n";

  if (std::string error; !options.junitPath.empty() && !writeJunit(options.junitPath, outcomes, options.strict, error)) {
    err << error << "\n";
    return 2;
  }
  // Trouble with running outranks failed playtests: three failed and one invalid give 2, not 1.
  if (invalid || spawnFailed || outputFailed) return 2;
  return failed ? 1 : 0;
}

}  // namespace dread
