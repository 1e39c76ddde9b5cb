/*
 * Reads a playtest file, runs it against a real Runtime and reports what came of it.
 * Scenario::load turns YAML into settings and steps, and each step's action is looked up in a
 * table that other files fill at program start, so a step carries a closure ready to run.
 * ScenarioWorld owns the content, the store and the runtime; ScenarioDriver runs due steps and
 * tasks before each frame and gathers the events, writes and verdicts that checks look at.
 * runScenario joins them: load, open, attach the listeners, start, loop over frames, finish,
 * detach, close, and write the summary record last. Order matters at both ends, since listeners
 * must be in place before the first scene loads and gone before it is destroyed.
 */
#include "playtest/scenario.hpp"
#include "host/core/codec.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unordered_map>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "host/state_hash.hpp"
#include "host/core/nearest.hpp"
#include "host/files/output_file.hpp"
#include "host/files/paths.hpp"
#include "host/files/yamlfile.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/ads.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

namespace dread {

const std::vector<std::string>& playtestPlatforms() {
  static const std::vector<std::string> names = {"Android", "IPhonePlayer"};
  return names;
}

namespace {

// Checked in Scenario::read once the end and the frame time are both known.
constexpr double kMaxFrames = 10'000'000;  // a playtest's frame count, whatever its frame time

// Built on first use. Registrations run in static initialisers of several files, whose order is
// not fixed, so a plain global might not exist yet when the first one arrives.
std::map<std::string, ScenarioAction>& actions() {
  static std::map<std::string, ScenarioAction> a;
  return a;
}
std::map<std::string, Expectation>& expectations() {
  static std::map<std::string, Expectation> e;
  return e;
}

// The tables are ordered maps, so names come out sorted, and messages listing them are the same in
// each build.
template <class M>
std::vector<std::string> namesOf(const M& m) {
  std::vector<std::string> out;
  for (auto& [k, _] : m) out.push_back(k);
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// ---- the file before it is read as YAML -------------------------------------------

}  // namespace

// Walks up from `dir` to the nearest folder holding a build.yaml. If there is none it returns
// `dir` itself, so a caller that must know whether one was found has to look for the file again.
std::filesystem::path findContentRoot(std::filesystem::path dir) {
  for (auto d = dir; !d.empty(); d = d.parent_path()) {
    if (pathKind(d / "build.yaml") != PathKind::Missing) return d;
    // The root folder is its own parent; without this the walk would never end. A relative path
    // ends by becoming empty instead.
    if (d == d.parent_path()) break;
  }
  return dir;
}

namespace {

void checkStepKeys(const yaml::Node& step, const std::string& action, const std::vector<std::string>& keys,
                   const StepError& error) {
  // Reports each key that is neither `at`, nor the action, nor one of its registered keys, so a
  // misspelt option is not silently ignored. {at: 1, set: X, valeu: 3} gives "'valeu' does not
  // belong to a set step (keys: value)".
  for (auto kv : step) {
    const std::string k = kv.first.Scalar();
    if (k == "at" || k == action || std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
    error(kv.first, "'" + k + "' does not belong to a " + action + " step" +
                        (keys.empty() ? "" : " (keys: " + joined(keys) + ")"));
  }
}

// The action's keys, then its reader: what the step runs.
StepRun readAction(const yaml::Node& step, const std::string& action, const StepError& error) {
  // The name must already be in the table; readStep calls this after finding it there. An action
  // registered without a key list has its keys left unchecked.
  const ScenarioAction& a = actions().at(action);
  if (a.keys) checkStepKeys(step, action, *a.keys, error);
  return a.read ? a.read(step, error) : StepRun();
}

}  // namespace

namespace {
// Two files registering one name would leave the winner to the link order: refuse it
// when the program starts, so the build that brought it never passes a test.
template <class M, class V>
void enter(M& table, const char* what, std::string name, V entry) {
  // The name is copied rather than moved, since the message below still needs it when the
  // insertion is refused.
  if (!table.emplace(name, std::move(entry)).second) {
    std::fprintf(stderr, "dread: the playtest %s '%s' is registered twice\n", what, name.c_str());
    std::abort();
  }
}
}  // namespace

void registerScenarioAction(std::string name, ScenarioAction action) {
  enter(actions(), "step", std::move(name), std::move(action));
}
void registerExpectation(std::string name, Expectation expectation) {
  enter(expectations(), "expectation", std::move(name), std::move(expectation));
}
// Null for an unknown name. The pointer stays good while entries are added, because a std::map
// does not move its elements.
const ScenarioAction* findScenarioAction(std::string_view name) {
  auto it = actions().find(std::string(name));
  return it == actions().end() ? nullptr : &it->second;
}
const Expectation* findExpectation(std::string_view name) {
  auto it = expectations().find(std::string(name));
  return it == expectations().end() ? nullptr : &it->second;
}
std::vector<std::string> scenarioActionNames() { return namesOf(actions()); }
std::vector<std::string> expectationNames() { return namesOf(expectations()); }

// ---- the expect step: a map of registered expectations -----------------------------

namespace {

// One entry of an expect step. `expected` is the value as written, kept for the trace; `run` does
// the comparing and may be empty.
struct Check {
  std::string name;
  ExpectContext::Expected expected;
  ExpectRun run;
};

// Reads each check of the map and reports the bad ones without stopping at the first. The empty
// function returned for a value that is no map does no harm later, as runStep tests before
// calling.
StepRun readExpect(const yaml::Node& step, const StepError& error) {
  const yaml::Node v = step["expect"];
  if (!v.IsMap()) return error(v, "expect expects a map of checks, got " + describeNode(v)), nullptr;
  std::vector<Check> checks;
  for (auto kv : v) {
    const std::string k = kv.first.Scalar();
    auto it = expectations().find(k);
    if (it == expectations().end()) {
      error(kv.first, unknownName("check", k, expectationNames(), "checks"));
      continue;
    }
    // The value is converted quietly here, for the trace alone; the check's own reader below
    // reports what is wrong with it.
    Check c{k, {values::value(kv.second, k, values::quiet), {}}, nullptr};
    // A check of several objects maps paths to values. Keeping the entries apart lets expectedFor
    // give each verdict its own part.
    if (kv.second.IsMap())
      for (auto e : kv.second)
        if (e.first.IsScalar()) c.expected.entries.emplace_back(e.first.Scalar(), values::value(e.second, k, values::quiet));
    c.run = it->second.read ? it->second.read(kv.second, error) : ExpectRun();
    checks.push_back(std::move(c));
  }
  return [checks = std::move(checks)](StepContext& ctx) {
    // Checks need the events and writes that ExpectContext offers. ScenarioDriver::Impl is one;
    // with a context that is not, this cast would throw.
    auto& ec = dynamic_cast<ExpectContext&>(ctx);
    for (const Check& c : checks) {
      // Must precede the run, so that the verdicts the check gives carry its name and expected
      // value.
      ec.checking(c.name, c.expected);
      if (c.run) c.run(ec);
    }
  };
}

// Registers the step while the program starts. An expect step has no object paths of its own, so
// it collects those of its checks.
[[maybe_unused]] const bool kExpectStep = [] {
  registerScenarioAction("expect", {readExpect, std::vector<std::string>{},
                                   [](const yaml::Node& step, std::vector<PathUse>& out) {
                                     if (!step["expect"].IsMap()) return;
                                     for (auto kv : step["expect"])
                                       if (auto* e = findExpectation(kv.first.Scalar()); e && e->paths) e->paths(kv.second, out);
                                   }});
  return true;
}();

}  // namespace

// ---- reading the file ---------------------------------------------------------------

namespace {

// What reading the top-level keys shares.
struct Reading {
  // The scenario being filled. Readers write into it directly, so it may be half filled when an
  // error is reported.
  Scenario& sc;
  const StepError& error;
  Diagnostics& warnings;
  std::filesystem::path dir;  // of the file
  yaml::Node until;           // where `until` is written, if it is
};

// The input steps, traced as "input"; the others as "step".
bool isInput(const std::string& action) {
  static const std::set<std::string> input{"hold", "release", "press", "key", "axis", "pointer", "click"};
  return input.count(action) > 0;
}

// Reads one step: its time, its one action, and through the step table what it runs.
// A window's live step has no time of its own.
std::optional<Scenario::Step> readStep(const yaml::Node& s, const StepError& error, bool live = false) {
  // Gives nothing for a step that is no map or does not have exactly one action. Other mistakes
  // are reported while the step is still returned, so a caller must judge by the errors, not by
  // the result alone.
  if (!s.IsMap()) {
    error(s, "a step is a map: {at: SECONDS, ACTION: ...}");
    return std::nullopt;
  }
  Scenario::Step step;
  // Marks count lines from 0, messages from 1.
  step.line = s.Mark().line + 1;
  const yaml::Node at = s["at"];
  step.atMark = at ? at.Mark() : s.Mark();
  if (!at) {
    if (!live) error(s, "a step needs 'at', its time in seconds");
  } else
    step.at = values::number(
        at, "at",
        [&](const yaml::Node& n, std::string) {
          // Takes the place of the message values::number would give, so that the allowed range is
          // spelled out.
          error(n, "at expects a time in seconds from 0 to " + formatNumber(kMaxPlaytestSeconds) + " (24 hours), got " +
                       describeNode(n));
        },
        0.0, kMaxPlaytestSeconds);
  // With one known action, unknown keys are left to checkStepKeys, which can name the keys that
  // action takes. They matter here when no action is found, as the likely misspelling.
  std::vector<std::string> found, unknown;
  for (auto part : s) {
    const std::string k = part.first.Scalar();
    if (k == "at") continue;
    if (actions().count(k)) found.push_back(k);
    else unknown.push_back(k);
  }
  if (found.size() != 1) {
    error(s, found.empty() ? "a step needs one action (" + joined(scenarioActionNames()) + ")" +
                                 (unknown.empty() ? "" : "; '" + unknown[0] + "' is not one" +
                                                             didYouMean(unknown[0], scenarioActionNames()))
                           : "a step holds one action, this one has " + std::to_string(found.size()) + ": " + joined(found));
    return std::nullopt;
  }
  step.action = found[0];
  step.run = readAction(s, step.action, error);
  const ScenarioAction& a = actions().at(step.action);
  if (a.paths) a.paths(s, step.paths);
  // An expect step keeps the scene it names but no written form: its verdicts appear in the trace
  // in its place.
  if (step.action == "expect") {
    if (const yaml::Node named = s["expect"]["scene"]; named.IsScalar()) step.scene = named.Scalar();
  } else {
    // The step for the trace, without `at`, as the trace record has a time of its own.
    step.written = values::value(s, step.action, values::quiet);
    if (step.written.is_object()) step.written.erase("at");
    step.traceKind = isInput(step.action) ? "input" : "step";
  }
  // For an action written as a plain value, such as a path; traceStep uses it to learn which
  // objects walk and teleport steps move.
  if (s[step.action].IsScalar()) step.subject = s[step.action].Scalar();
  return step;
}

// Keeps the steps in the order of the file and warns about times that go backwards. Each step is
// compared with the latest time so far, not with its neighbour: for times 1, 5, 3, 4 both 3 and 4
// are reported against the step at 5.
void readSteps(Reading& r, const yaml::Node& v) {
  if (!v.IsSequence()) return r.error(v, "steps expects a list");
  std::optional<size_t> latest;  // the step with the latest time so far
  auto& steps = r.sc.steps;
  steps.reserve(v.size());
  for (auto s : v) {
    std::optional<Scenario::Step> step = readStep(s, r.error);
    if (!step) continue;
    if (latest && step->at < steps[*latest].at)
      r.warnings.push_back(diagAt(r.sc.file, step->atMark,
                                  "this step at " + formatNumber(step->at) + " comes after line " +
                                      std::to_string(steps[*latest].line) + " at " + formatNumber(steps[*latest].at) +
                                      "; steps run in time order"));
    steps.push_back(std::move(*step));
    // On equal times the later line becomes the one to compare with, so a warning names the
    // nearest line above.
    if (!latest || steps.back().at >= steps[*latest].at) latest = steps.size() - 1;
  }
}

// The top-level keys of a playtest, in the order messages name them.
struct TopKey {
  const char* name;
  void (*read)(Reading& r, const yaml::Node& v);
  bool listed = true;  // named among the keys when one is misspelt
};

// Scenario::read calls these in the order the file has its keys, not in this order. A reader
// therefore must not rely on another key having been read; checks that need two of them wait until
// the loop in Scenario::read is over.
const TopKey kTopKeys[] = {
    {"start", [](Reading& r, const yaml::Node& v) { r.sc.start = values::text(v, "start", r.error); }},
    {"content",
     [](Reading& r, const yaml::Node& v) {
       const std::string c = values::text(v, "content", r.error);
       // A YAML text can hold a NUL, at which system calls would cut the path short and look at a
       // different folder.
       if (c.find('\0') != std::string::npos) {
         r.error(v, "content names a folder whose name holds a NUL character");
       } else if (!c.empty()) {
         // Replaces the folder that Scenario::read found by walking up; an empty text leaves that
         // one in place.
         r.sc.content = (r.dir / c).lexically_normal();
         if (pathKind(r.sc.content / "build.yaml") == PathKind::Missing)
           r.error(v, "content names '" + c + "', which holds no build.yaml (the folder is relative to this file)");
       }
     }},
    {"frameTime",
     [](Reading& r, const yaml::Node& v) {
       r.sc.frameTime = values::number(v, "frameTime (seconds per frame)", r.error, kMinFrameTime, 1.0);
     }},
    {"fixedTime",
     [](Reading& r, const yaml::Node& v) {
       r.sc.fixedTime = values::floatValue(v, "fixedTime (seconds per physics step)", r.error, kMinFrameTime, 1.0);
     }},
    {"seed",
     [](Reading& r, const yaml::Node& v) {
       const std::string& s = v.IsScalar() ? v.Scalar() : std::string();
       // from_chars stops at the first character it cannot use, so the end is compared too: "12x"
       // reads as 12 but is refused.
       auto res = std::from_chars(s.data(), s.data() + s.size(), r.sc.seed);
       if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
         r.error(v, "seed expects a whole number of 0 or more, got " + describeNode(v));
     }},
    {"platform",
     [](Reading& r, const yaml::Node& v) {
       r.sc.platform = values::text(v, "platform", r.error);
       const auto& known = playtestPlatforms();
       if (std::find(known.begin(), known.end(), r.sc.platform) == known.end())
         r.error(v, "platform is '" + r.sc.platform + "', which is not one of " + joinNames(known) + didYouMean(r.sc.platform, known));
     }},
    {"touch", [](Reading& r, const yaml::Node& v) { r.sc.touch = values::boolean(v, "touch", r.error); }},
    {"screen",
     [](Reading& r, const yaml::Node& v) {
       r.sc.screen = values::vec2(v, "screen (width and height in pixels)", r.error);
       if (r.sc.screen.x < 1.0f || r.sc.screen.y < 1.0f || r.sc.screen.x > 16384.0f || r.sc.screen.y > 16384.0f)
         r.error(v, "screen expects [width, height] in pixels, each from 1 to 16384");
     }},
    {"safeArea",
     [](Reading& r, const yaml::Node& v) {
       std::vector<float> in;
       if (v.IsSequence() && v.size() == 4)
         for (auto x : v) in.push_back(values::floatValue(x, "safeArea inset (pixels)", r.error, 0.0, 16384.0));
       else
         r.error(v, "safeArea expects the insets [left, bottom, right, top] in pixels");
       // Stored only when four insets were given, in the order left, bottom, right, top.
       if (in.size() == 4) r.sc.safeArea = {in[0], in[1], in[2], in[3]};
     }},
    {"prefs",
     [](Reading& r, const yaml::Node& v) {
       if (!values::map(v, "prefs", r.error)) return;
       for (auto p : v) {
         if (!p.second.IsScalar()) {
           r.error(p.second, "a stored value is an integer, a number with a point, or a text");
           continue;
         }
         // Kept as pairs in file order with the type their spelling gave them; ScenarioWorld::open
         // chooses the store's setter by that type.
         r.sc.prefs.emplace_back(p.first.Scalar(), values::value(p.second, "prefs " + p.first.Scalar(), r.error));
       }
     }},
    {"mediationConsent",
     [](Reading& r, const yaml::Node& v) {
       if (!v.IsScalar() || (v.Scalar() != "true" && v.Scalar() != "false"))
         r.error(v, "mediationConsent expects true or false, got " + describeNode(v));
       else
         r.sc.mediationConsent = v.Scalar() == "true";
     }},
    {"until",
     [](Reading& r, const yaml::Node& v) {
       r.sc.until = values::number(v, "until (seconds)", r.error, 0.0, kMaxPlaytestSeconds);
       // The node is kept so that a complaint about the number of frames can point at `until`
       // instead of the whole file.
       r.until = v;
     }},
    {"steps", readSteps},
    {"description", [](Reading&, const yaml::Node&) {}},
    {"name", [](Reading&, const yaml::Node&) {}, false},
};

}  // namespace

bool Scenario::load(const std::filesystem::path& path, Diagnostics& errors, Diagnostics& warnings) {
  file = path.string();
  // The list may already hold errors of others, so success means that it did not grow, not that it
  // is empty.
  const size_t before = errors.size();
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    // Opening a folder for reading can succeed on some systems and fail only at the read, so
    // folders are refused by kind.
    if (!in || pathKind(path) == PathKind::Folder) {
      errors.push_back({file, 0, 0, "cannot read the scenario file"});
      return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  // The limits of every content file, and no more values than a file of this kind needs.
  yaml::Document tree;
  if (!parseYamlText(text, file, tree, errors, kSmallFileLimits)) return false;
  // A key given twice is reported by the reader, which reads on.
  return read(path, tree.root(), errors, warnings) && errors.size() == before;
}

bool Scenario::read(const std::filesystem::path& path, const yaml::Node& doc, Diagnostics& errors, Diagnostics& warnings) {
  file = path.string();
  const size_t before = errors.size();
  // Refers to this call's arguments and lives no longer than it. A reader may use it while reading
  // but must not keep it in the closure that runs the step.
  const StepError error = [&](const yaml::Node& n, std::string msg) {
    errors.push_back(diagAt(file, n.Mark(), std::move(msg)));
  };
  if (!doc.IsMap()) {
    error(doc, "a scenario is a map with at least 'start' and 'steps'");
    return false;
  }

  // Made absolute first: a bare "door.yaml" has an empty parent, from which the walk up to the
  // content root could not start.
  const std::filesystem::path dir = std::filesystem::absolute(path).parent_path();
  content = findContentRoot(dir);
  Reading r{*this, error, warnings, dir, yaml::Node()};
  for (auto kv : doc) {
    const std::string key = kv.first.Scalar();
    const auto* k = std::find_if(std::begin(kTopKeys), std::end(kTopKeys), [&](const TopKey& t) { return key == t.name; });
    if (k != std::end(kTopKeys)) {
      k->read(r, kv.second);
      continue;
    }
    std::vector<std::string> listed;
    for (const TopKey& t : kTopKeys)
      if (t.listed) listed.push_back(t.name);
    error(kv.first, unknownName("scenario key", key, listed, "keys"));
  }
  // Asked only when nothing else went wrong, since a `start` that was present but malformed has
  // been reported already.
  if (start.empty() && errors.size() == before) error(doc, "the scenario needs 'start', the scene to load first");
  if (until && errors.size() == before) {
    // The tolerance is the one beforeFrame uses, so a step at exactly `until` is accepted and also
    // comes due.
    for (auto& s : steps)
      if (s.at > *until + 1e-9)
        errors.push_back(diagAt(file, s.atMark,
                                "this step at " + formatNumber(s.at) + " comes after the end of the playtest (until: " +
                                    formatNumber(*until) + "), so it would never run"));
  }
  // A full day of 86400 seconds at 0.02 per frame is 4,320,000 frames, within the limit. The same
  // day at a tenth of that frame time would be ten times as many and be refused.
  if (errors.size() == before && end() / frameTime > kMaxFrames) {
    const yaml::Node where = r.until ? r.until : doc;
    error(where, "the playtest would run " + std::to_string(static_cast<long long>(std::ceil(end() / frameTime))) +
                     " frames; at most " + std::to_string(static_cast<long long>(kMaxFrames)) +
                     " (lower until or raise frameTime)");
  }
  return errors.size() == before;
}

// Without `until` the run goes on for one second past the latest step: steps at 1, 5 and 3 end it
// at 6, and no steps at all at 1. The largest time is searched for because steps may be out of
// order.
double Scenario::end() const {
  if (until) return *until;
  double last = 0.0;
  for (auto& s : steps) last = std::max(last, s.at);
  return last + 1.0;
}

// ---- the world ----------------------------------------------------------------------

ScenarioWorld::ScenarioWorld() = default;
// The runtime goes before the store, and the store before what its warnings are kept in.
ScenarioWorld::~ScenarioWorld() {
  // Cleared first, so that a warning raised while the runtime is being destroyed is put in the
  // waiting list instead of being sent to it.
  started_ = false;
  runtime_.reset();
  store_.reset();
}

bool ScenarioWorld::open(const Scenario& sc, const ScenarioOptions& options, Diagnostics& errors) {
  // Only the address is kept, and start() reads it again, so the scenario must outlive the world.
  sc_ = &sc;
  if (!content_.load(sc.content, errors)) return false;
  // Checked here so that start() can use the scene's index without asking again.
  if (!content_.indexOf(sc.start)) {
    errors.push_back({sc.file, 0, 0,
                      "start scene '" + sc.start + "' is not in the build manifest of " + sc.content.string() +
                          didYouMean(sc.start, content_.scenes())});
    return false;
  }
  // Until the run starts its warnings wait; after, they go to the timeline as they come.
  store_ = std::make_unique<Store>(options.prefsPath.empty() ? std::string(":memory:") : options.prefsPath,
                                   [this](std::string_view w) {
                                     if (started_ && runtime_) runtime_->warn(std::string(w));
                                     else storeWarnings_.emplace_back(w);
                                   });
  for (auto& [key, v] : sc.prefs) {
    // Integers must be tried first, since is_number is true for them as well and would store them
    // as floats. A boolean is stored as 1 or 0.
    if (v.is_number_integer()) store_->SetInt(key, v.get<int32_t>());
    else if (v.is_number()) store_->SetFloat(key, v.get<float>());
    else if (v.is_string()) store_->SetString(key, v.get<std::string>());
    else if (v.is_boolean()) store_->SetInt(key, v.get<bool>() ? 1 : 0);
  }
  // The starting values are in place before any observer is added, so they show up neither in the
  // timeline nor among the writes that checks see.
  store_->commit();

  RunSettings rs;
  rs.frameTime = sc.frameTime;
  rs.fixedTime = sc.fixedTime;
  rs.platform = sc.platform;
  rs.seed = sc.seed;
  rs.touch = sc.touch;
  rs.screen = sc.screen;
  rs.safeInsets = sc.safeArea;
  runtime_ = std::make_unique<Runtime>(content_, *store_, rs);
  Runtime& rt = *runtime_;
  // The mediation stand-in keeps what it is told in a place of its own beside the store file,
  // as a real one keeps it on the device; an in-memory store is a fresh install.
  mediationConsentFile_ =
      options.prefsPath.empty() ? std::filesystem::path() : std::filesystem::path(options.prefsPath).parent_path() / "mediation-consent";
  mediationConsent_ = sc.mediationConsent;
  // Puts changed values on the timeline; a write that leaves the value as it was is passed over
  // here, though the driver's own observer still records it.
  store_->observeWrites([&rt](std::string_view key, const PrefValue& v, bool changed) {
    if (!changed || !rt.timeline.enabled()) return;
    std::string shown;
    nlohmann::json j;
    if (auto* i = std::get_if<int32_t>(&v)) shown = std::to_string(*i), j = *i;
    else if (auto* f = std::get_if<float>(&v)) shown = formatFloat(*f), j = *f;
    else shown = "\"" + std::get<std::string>(v) + "\"", j = std::get<std::string>(v);
    rt.timeline.emit("store", std::string(key), "= " + shown, j);
  });
  return true;
}

// Needs a successful open(). Listeners should be attached before this, as the waiting store
// warnings are released and the first scene is loaded here.
bool ScenarioWorld::start(Diagnostics& errors) {
  Runtime& rt = *runtime_;
  for (auto& w : storeWarnings_) rt.warn(w);
  storeWarnings_.clear();
  started_ = true;
  rt.timeline.setClock(0.0, 0);
  AdMediation::instance().keepConsentIn(mediationConsentFile_, mediationConsent_);
  return rt.loadSceneNow(*content_.indexOf(sc_->start), errors);
}

// Destroys the runtime before saving, so that what behaviours store as the scene ends is saved as
// well. Gives a message when the save fails and nothing otherwise; a second call finds no runtime
// and does nothing.
std::optional<std::string> ScenarioWorld::close() {
  if (!runtime_) return std::nullopt;
  started_ = false;  // what the scene's end stores and warns goes to no timeline
  runtime_.reset();
  return store_->save();
}

// ---- the driver ---------------------------------------------------------------------

GameObject* StepContext::find(std::string_view path) { return findPath(runtime(), path); }

// The context that steps, tasks and checks are handed, together with the state of the run.
// `current` names the step being served, and verdicts and warnings take their FILE:LINE from it,
// so whoever calls into a step or task must set it first.
class ScenarioDriver::Impl final : public ExpectContext {
 public:
  explicit Impl(const Scenario& s) : sc(s), done(s.steps.size(), false) {}

  Runtime& runtime() override { return *rt; }
  bool fromFile() const override { return !live; }
  std::string where() const override {
    return current ? sc.file + ":" + std::to_string(current->line) : sc.file;
  }
  // Counts the verdict and emits it as an "expect" event. Steps other than expect may call it too,
  // as a set step does when its object is missing; checkName is then empty and the record carries
  // no expectation.
  void verdict(bool ok, const std::string& what, const std::string& failure) override {
    if (ok) ++passed;
    else ++failed;
    const std::string place = where();
    if (!ok) failures.push_back(what + ": " + failure + " (" + place + ")");
    nlohmann::json data{{"ok", ok}, {"check", what}, {"failure", ok ? nlohmann::json() : nlohmann::json(failure)},
                        {"step", place}};
    if (!checkName.empty()) {
      data["expectation"] = checkName;
      data["expected"] = expectedFor(what);
    }
    // Takes the value that observed() left, which is used up by a single verdict. A failure
    // without one shows its message as the actual value.
    if (!actual.is_null()) data["actual"] = std::move(actual);
    else if (!ok) data["actual"] = failure;
    actual = nullptr;
    rt->timeline.emit("expect", "", ok ? "ok   " + what : "FAIL " + what + ": " + failure + " (" + place + ")",
                      std::move(data));
  }
  void observed(nlohmann::json value) override { actual = std::move(value); }
  // Keeps a pointer into the running step's closure, which stays valid until sinceNow() clears it
  // at the end of that step.
  void checking(const std::string& name, const Expected& value) override {
    checkName = name;
    expected = &value;
  }
  // The part of the check's value that a verdict is about: a check of several
  // objects gives one verdict per path ("text HUD/Label ..."), so the value under
  // the path the verdict names; else the whole value.
  nlohmann::json expectedFor(const std::string& what) const {
    if (!expected) return nullptr;
    const std::string head = checkName + " ";
    for (auto& [key, value] : expected->entries) {
      const std::string named = head + key;
      // The space after the path matters: "text HUD/Label2 ..." must not take the value written
      // for HUD/Label.
      if (what == named || what.rfind(named + " ", 0) == 0) return value;
    }
    return expected->whole;
  }
  void trace(std::string kind, std::string subject, nlohmann::json data) {
    // Goes straight to the trace, past the timeline, so these records are neither printed nor seen
    // by checks.
    if (!traceSink) return;
    traceSink(TimelineEvent{clock, frame, std::move(kind), std::move(subject), "", std::move(data)});
  }
  // The step as it was written, for the trace: input steps as "input", others as "step".
  void traceStep(const Scenario::Step& step) {
    // Noted with or without a trace; afterFrame follows these objects' positions.
    if (step.action == "walk" || step.action == "teleport") moved.insert(step.subject);
    if (!traceSink) return;
    nlohmann::json data = step.written;
    data["step"] = where();
    trace(step.traceKind, step.action, std::move(data));
  }
  // Runs a step as read: traced as written (expectations trace their verdicts), then run.
  void runStep(const Scenario::Step& step) {
    const bool expect = step.action == "expect";
    if (!expect) traceStep(step);
    if (step.run) step.run(*this);
    // Clears the record after an expect step, so that the next one sees just what has happened
    // since. Other steps leave it alone.
    if (expect) sinceNow();
  }
  void warn(const std::string& text) override {
    ++warnings;
    // The subject "playtest" is how runScenario tells these warnings from the runtime's own, which
    // it counts separately.
    rt->timeline.emit("warning", "playtest", text + " (" + where() + ")", {{"playtest", true}, {"step", where()}});
  }
  // At most one task runs per key. A new one with the same key replaces the old, which is told so
  // before it goes.
  void startTask(std::string key, std::unique_ptr<StepTask> task) override {
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
      if (it->key == key) {
        // While the old task is told, the step that began it is current, so what it reports bears
        // that step's line and not the new one's.
        const Scenario::Step* was = current;
        current = it->step;
        it->task->replaced(*this);
        current = was;
        tasks.erase(it);
        break;
      }
    tasks.push_back({std::move(key), std::move(task), current});
  }
  GameObject* find(std::string_view path) override {
    GameObject* o = StepContext::find(path);
    // Warns at most once for each path text. A path with an index has already said which object it
    // means.
    if (o && path.find('[') == std::string_view::npos && !warnedPaths.count(std::string(path))) {
      // Each part of the path is the first of its name; say so when it had namesakes.
      for (GameObject* at = o; at; at = at->parent()) {
        size_t same = 0;
        if (at->parent()) {
          for (auto& c : at->parent()->children()) same += c->name() == at->name();
        } else if (Scene* scene = rt->scene()) {
          for (auto& c : scene->roots()) same += c->name() == at->name();
        }
        if (same > 1) {
          warnedPaths.insert(std::string(path));
          warn("'" + std::string(path) + "' could mean " + std::to_string(same) + " objects named '" + at->name() +
               "'; the first is taken (write " + at->name() + "[1] for the second)");
          break;
        }
      }
    }
    return o;
  }
  const std::vector<TimelineEvent>& events() const override { return events_; }
  const std::vector<Write>& writes() const override { return writes_; }

  // Empties what checks look back on and forgets the check just made. Resetting `expected` also
  // matters because it points into the step that has ended.
  void sinceNow() {
    events_.clear();
    writes_.clear();
    rt->timeline.clearLog();
    checkName.clear();
    expected = nullptr;
  }

  const Scenario& sc;
  Runtime* rt = nullptr;
  // Null between steps and while a window's step runs; where() then gives the file without a line.
  const Scenario::Step* current = nullptr;
  // One flag per step of the scenario, by index.
  std::vector<bool> done;
  // The steps before this index have run, so the search for due steps can start here.
  size_t firstPending = 0;
  int passed = 0, failed = 0, warnings = 0;
  std::vector<TimelineEvent> events_;
  std::vector<Write> writes_;
  // Zero stands for no observer, which lets detach() be called more than once.
  Store::ObserverId writeObserver = 0;
  std::set<std::string> warnedPaths;
  std::vector<std::string> failures;
  std::string checkName;  // of the expect step being evaluated
  const Expected* expected = nullptr;
  nlohmann::json actual;
  std::function<void(const TimelineEvent&)> traceSink;
  double clock = 0.0;
  int64_t frame = 0;
  std::set<std::string> moved;  // paths that walk and teleport steps named
  // The position last written to the trace for each path, not that of the previous frame.
  std::map<std::string, glm::vec3> lastPosition;
  bool live = false;  // running a step of a window's input
  struct Task {
    std::string key;
    std::unique_ptr<StepTask> task;
    // Null for a task that a window's step began, since that step is gone once runNow returns.
    const Scenario::Step* step;
  };
  std::vector<Task> tasks;
};

ScenarioDriver::ScenarioDriver(const Scenario& sc) : impl_(std::make_unique<Impl>(sc)) {}
// The store's observer refers to the Impl, so it has to be removed before the Impl is destroyed.
ScenarioDriver::~ScenarioDriver() { detach(); }

void ScenarioDriver::attach(Runtime& rt) {
  Impl& d = *impl_;
  d.rt = &rt;
  rt.timeline.addSink([&d](const TimelineEvent& e) {
    // Verdicts are left out, so that one check's result is not among the events another check
    // looks at.
    if (e.kind != "expect") d.events_.push_back(e);
  });
  // The flag for a changed value is ignored: writing the same value again still counts as a write
  // here.
  d.writeObserver = rt.store.observeWrites([&d](std::string_view key, const PrefValue& v, bool) {
    nlohmann::json j;
    if (auto* i = std::get_if<int32_t>(&v)) j = *i;
    else if (auto* f = std::get_if<float>(&v)) j = *f;
    else j = std::get<std::string>(v);
    d.writes_.push_back({std::string(key), std::move(j)});
  });
}

// Removes the store's observer but not the timeline's sink, so a caller whose timeline lives on
// must clear the sinks itself, as Detach does in runScenario. Needs the runtime passed to attach()
// to be still alive.
void ScenarioDriver::detach() {
  Impl& d = *impl_;
  if (d.rt && d.writeObserver) d.rt->store.stopObserving(d.writeObserver);
  d.writeObserver = 0;
}

bool ScenarioDriver::beforeFrame(Runtime& rt) {
  Impl& d = *impl_;
  d.rt = &rt;
  // The time the coming frame will have. A step thus runs before the first frame that reaches its
  // time, and that frame already sees its effect: at 0.02 per frame, a step at 1 runs before frame
  // 50.
  const double t = rt.time.unscaledTime + d.sc.frameTime;
  // The tolerance absorbs the rounding that builds up when frame times are added, here and in the
  // test of each step below.
  if (t > d.sc.end() + 1e-9 || rt.quitRequested()) return false;
  // Set before the steps run, so that what they cause is stamped with the frame about to run.
  rt.timeline.setClock(t, rt.time.frame + 1);
  d.clock = t;
  d.frame = rt.time.frame + 1;
  const auto& steps = d.sc.steps;
  for (size_t i = d.firstPending; i < steps.size(); ++i) {
    // Skips instead of stopping at a step that is not yet due, because a later line may have an
    // earlier time. Steps that come due in the same frame run in the order of the file.
    if (d.done[i] || steps[i].at > t + 1e-9) continue;
    d.done[i] = true;
    d.current = &steps[i];
    d.runStep(steps[i]);
  }
  while (d.firstPending < steps.size() && d.done[d.firstPending]) ++d.firstPending;
  // Tasks advance after the steps, so one begun just now gets its first turn in this frame. When a
  // finished task is erased the next one moves into its place, so the index stays.
  for (size_t i = 0; i < d.tasks.size();) {
    d.current = d.tasks[i].step;
    if (d.tasks[i].task->advance(d)) d.tasks.erase(d.tasks.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
  d.current = nullptr;
  return true;
}

std::optional<Scenario::Step> readStepText(const std::string& text, Diagnostics& errors) {
  const size_t before = errors.size();
  const StepError error = [&](const yaml::Node& n, std::string msg) { errors.push_back(diagAt("step", n.Mark(), std::move(msg))); };
  yaml::Document tree;
  if (!parseYamlText(text, "step", tree, errors, kSmallFileLimits)) return std::nullopt;
  const yaml::Node step = tree.root();
  // Read as a live step, which needs no `at`.
  std::optional<Scenario::Step> read = readStep(step, error, true);
  // readStep may return a step along with errors; such a step must not run.
  if (errors.size() != before) return std::nullopt;
  return read;
}

// Runs a step given as text at once, outside the scenario's schedule. False, with the reasons in
// `errors`, means that nothing was run.
bool ScenarioDriver::runNow(const std::string& text, Runtime& rt, Diagnostics& errors) {
  Impl& d = *impl_;
  d.rt = &rt;
  std::optional<Scenario::Step> step = readStepText(text, errors);
  if (!step) return false;
  // The step is a local of this call. With no current step, a task it starts keeps no pointer to
  // it.
  d.current = nullptr;
  d.live = true;
  d.runStep(*step);
  d.live = false;
  return true;
}

void ScenarioDriver::afterFrame(Runtime& rt) {
  Impl& d = *impl_;
  if (!d.traceSink) return;
  // The objects steps moved, and the player wherever input took it.
  std::vector<std::pair<std::string, GameObject*>> watched;
  for (auto& path : d.moved)
    if (GameObject* o = findPath(rt, path)) watched.emplace_back(path, o);
  if (Scene* scene = rt.scene())
    for (GameObject* o : scene->findWithTag("Player"))
      if (!d.moved.count(o->path())) watched.emplace_back(o->path(), o);
  for (auto& [path, o] : watched) {
    const glm::vec3 p = o->position();
    auto [it, fresh] = d.lastPosition.try_emplace(path, p);
    // Compared with the position last written, so slow movement still adds up: at 0.00004 a frame,
    // the third frame is 0.00012 away and is written. The first sight of an object is written in
    // any case.
    if (!fresh && glm::length(p - it->second) < 1e-4f) continue;
    it->second = p;
    // Floats in their shortest form, as the timeline writes them.
    const auto num = [](float v) { return std::stod(formatFloat(v)); };
    d.trace("position", path, {{"at", {num(p.x), num(p.y), num(p.z)}}});
  }
}

void ScenarioDriver::onTrace(std::function<void(const TimelineEvent&)> sink) { impl_->traceSink = std::move(sink); }

// Lets the tasks still running have their say when the run ends. Call it before result(), since
// what they report there counts too.
void ScenarioDriver::finish(Runtime& rt) {
  Impl& d = *impl_;
  d.rt = &rt;
  for (auto& task : d.tasks) {
    d.current = task.step;
    task.task->unfinished(d);
  }
  d.tasks.clear();
  d.current = nullptr;
}

// Copies just the driver's own tallies; the runtime's warnings are counted in runScenario, which
// puts them back after taking this result.
ScenarioResult ScenarioDriver::result() const {
  ScenarioResult r;
  r.passed = impl_->passed;
  r.failed = impl_->failed;
  r.warnings = impl_->warnings;
  r.failures = impl_->failures;
  return r;
}

// ---- object paths -------------------------------------------------------------------

GameObject* findPath(Runtime& rt, std::string_view path) { return rt.scene() ? findPath(*rt.scene(), path) : nullptr; }

// Null when some part of the path has no match. A path without an index goes to the scene's own
// search; otherwise the parts are followed one by one. In "A/B[1]/C" that is the first root A, its
// second child named B, and the first C in that.
GameObject* findPath(const Scene& scene, std::string_view path) {
  const Scene* s = &scene;
  if (path.find('[') == std::string_view::npos) return s->find(path);
  // "A/B[1]/C": each part names a child, and an index picks among siblings of that name.
  GameObject* at = nullptr;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    size_t index = 0;
    if (const size_t open = part.find('['); open != std::string_view::npos) {
      if (part.back() != ']') return nullptr;
      std::string_view digits = part.substr(open + 1, part.size() - open - 2);
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      // Refuses "B[]", "B[x]" and "B[1x]": the brackets must hold a whole number and nothing else.
      if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return nullptr;
      part = part.substr(0, open);
    }
    GameObject* next = nullptr;
    auto pick = [&](GameObject* o) {
      // The name is tested first, so the count goes down only for objects of that name. For index
      // 1 the first match lowers it to 0 and the second is picked.
      if (o->name() == part && index-- == 0) next = o;
      return next != nullptr;
    };
    // The first part is looked up among the scene's roots, the later ones among the children of
    // the object found before.
    if (!at) {
      for (auto& o : s->roots())
        if (pick(o.get())) break;
    } else {
      for (auto& o : at->children())
        if (pick(o.get())) break;
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

// ---- the command's loop ---------------------------------------------------------------

namespace {
std::string formatWarning(const Diagnostic& d) {
  std::string s = d.format();
  // Diagnostics are formatted as errors. The nine characters of the first ": error: " are swapped,
  // which leaves file, position and text as they were.
  if (auto p = s.find(": error: "); p != std::string::npos) s.replace(p, 9, ": warning: ");
  return s;
}
}  // namespace

// Runs one playtest from file to verdict. The sink on the timeline prints and traces while the
// driver counts, and the two tallies are merged after the last frame. Each way out after the trace
// has opened ends with a summary record, which a runner in another process depends on.
ScenarioResult runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                           std::ostream& err) {
  ScenarioResult res;
  // The trace opens first, so that a playtest that cannot run says why in it too.
  OutputFile trace(options.tracePath, "the trace file");
  if (!options.tracePath.empty()) {
    // Refuses a trace path that names the playtest or the store file, before opening it could
    // overwrite either.
    std::string error = overwritesInput(options.tracePath, "--trace", {file, options.prefsPath});
    if (error.empty()) trace.open(error);
    if (!error.empty()) {
      err << error << "\n";
      res.invalid = true;
      res.errors.push_back(error);
      return res;
    }
  }
  const auto record = [&](const TimelineEvent& e) {
    if (trace.isOpen()) trace.stream() << Timeline::formatJson(e) << "\n";
  };
  // The closing record: the verdict of the whole playtest.
  const auto summary = [&](double time, int64_t frame) {
    // Reads `res` at the moment of the call, so it must run after the last change to the result.
    // The keys are those that readOutcome in the runner looks for.
    nlohmann::json data{{"result", res.invalid ? "invalid" : res.failed > 0 ? "fail" : "pass"},
                        {"passed", res.passed},
                        {"failed", res.failed},
                        {"warnings", res.warnings},
                        {"runtimeWarnings", res.runtimeWarnings}};
    if (res.invalid) data["errors"] = res.errors;
    if (!res.failures.empty()) data["failures"] = res.failures;
    record(TimelineEvent{time, frame, "summary", file.string(), "", std::move(data)});
    // The trace is complete with its summary; a write that failed on the way is reported now.
    if (std::string error; trace.isOpen() && !trace.commit(error)) {
      err << error << "\n";
      res.invalid = true;
      res.errors.push_back(error);
    }
  };
  // The way out for a playtest that cannot run: the errors go to the error output and into the
  // result, and the trace is closed at time 0.
  const auto refuse = [&](const Diagnostics& errors) {
    for (auto& d : errors) {
      err << d.format() << "\n";
      res.errors.push_back(d.format());
    }
    res.invalid = true;
    summary(0.0, 0);
    return res;
  };

  Scenario sc;
  Diagnostics errors, warnings;
  const bool ok = sc.load(file, errors, warnings);
  for (auto& w : warnings) err << formatWarning(w) << "\n";
  if (!ok) {
    // The full header needs a loaded scenario, so a short one stands in, and the trace still opens
    // with its playtest record.
    record(TimelineEvent{0.0, 0, "playtest", file.string(), "", {{"file", file.string()}}});
    return refuse(errors);
  }
  // The caller's end replaces the file's; steps that lie after it do not come due.
  if (options.until) sc.until = *options.until;
  // The header: which playtest, from where, at what frame time. Paths as given and
  // numbers in their shortest form, so that two builds print the same bytes.
  if (!options.quiet)
    out << "playtest " << file.string() << "  start " << sc.start << "  frameTime " << formatNumber(sc.frameTime)
        << "\n";
  record(TimelineEvent{0.0, 0, "playtest", file.string(), "",
                       {{"file", file.string()},
                        {"start", sc.start},
                        {"frameTime", sc.frameTime},
                        {"fixedTime", std::stod(formatFloat(sc.fixedTime))},
                        {"seed", sc.seed},
                        {"platform", sc.platform},
                        {"until", sc.end()},
                        {"steps", sc.steps.size()}}});
  ScenarioWorld world;
  if (!world.open(sc, options, errors)) return refuse(errors);
  Runtime& rt = world.runtime();
  // The printed timeline folds repetition: a frame whose lines (kind, subject and detail) are those of the
  // last frame that printed any is not printed; when the repetition ends, one line gives the count and the
  // time of the last. Every other line prints as it comes; the trace keeps every record.
  struct Fold {
    std::vector<TimelineEvent> shown;  // the lines of the last frame printed
    std::vector<TimelineEvent> held;   // this frame's lines while they repeat `shown`
    // No real frame has this number, so the first event opens a new one.
    int64_t frame = -1;
    bool holding = false;
    // Repetitions beyond the frame that was printed, which is why the count shown is one higher.
    int repeats = 0;
    double lastTime = 0.0;
    int64_t lastFrame = 0;
  } fold;
  // Time, frame and data are left out: two lines that differ in these alone count as the same.
  const auto sameLine = [](const TimelineEvent& a, const TimelineEvent& b) {
    return a.kind == b.kind && a.subject == b.subject && a.detail == b.detail;
  };
  const auto flushRepeats = [&] {
    if (fold.repeats == 0) return;
    char head[64];
    std::snprintf(head, sizeof head, "%9.3f %6lld  %-9s", fold.lastTime, static_cast<long long>(fold.lastFrame), "again");
    const size_t n = fold.shown.size();
    out << head << " \u00d7" << fold.repeats + 1 << " in all: "
        << (n == 1 ? std::string("the line above") : "the " + std::to_string(n) + " lines above") << ", from "
        << formatNumber(std::round(fold.shown.front().time * 1000) / 1000) << "\n";
    fold.repeats = 0;
  };
  // Settles the previous frame once no more of its lines can come. If it matched the printed frame
  // in full it becomes one more repetition; if it stopped short, its lines are printed and it
  // becomes the frame to compare with.
  const auto closeFrame = [&] {
    if (fold.holding && fold.held.size() == fold.shown.size()) {
      ++fold.repeats;
      fold.lastTime = fold.held.front().time;
      fold.lastFrame = fold.held.front().frame;
    } else if (fold.holding) {  // fewer lines than the frame it began like: a frame of its own
      flushRepeats();
      for (auto& h : fold.held) out << Timeline::formatLine(h) << "\n";
      fold.shown = fold.held;
    }
    fold.held.clear();
    fold.holding = false;
  };
  // Suppose frames 10 to 12 each give A and B, and frame 13 gives A and C. Frame 10 is printed, 11
  // and 12 are held and counted. In 13 the A is held until C differs; then "×3 in all: the 2 lines
  // above" is printed, followed by A and C.
  const auto printLine = [&](const TimelineEvent& e) {
    if (e.frame != fold.frame) {
      closeFrame();
      fold.frame = e.frame;
      fold.holding = !fold.shown.empty();
      if (!fold.holding) fold.shown.clear();
      else fold.held.clear();
    }
    if (fold.holding) {
      // The size is tested first: a frame with more lines than the printed one differs at the
      // extra line, and the index stays within `shown`.
      if (fold.held.size() < fold.shown.size() && sameLine(e, fold.shown[fold.held.size()])) {
        fold.held.push_back(e);
        return;
      }
      // It differs: the frame is one of its own, its lines so far printed after the repetition's count.
      fold.holding = false;
      flushRepeats();
      for (auto& h : fold.held) out << Timeline::formatLine(h) << "\n";
      fold.shown = std::move(fold.held);
      fold.held.clear();
    } else if (!fold.shown.empty() && fold.shown.back().frame != e.frame) {
      fold.shown.clear();
    }
    out << Timeline::formatLine(e) << "\n";
    fold.shown.push_back(e);
  };
  // Needed after the last frame, or a repetition still being counted would never be printed. The
  // frame is closed first, as it may add one to the count.
  const auto flushFold = [&] {
    closeFrame();
    flushRepeats();
  };
  // The runtime's own warnings (not the playtest's), each once in order of first sight, with its count.
  std::vector<std::pair<std::string, int>> runtimeWarnings;
  std::unordered_map<std::string, size_t> runtimeWarningAt;
  rt.timeline.addSink([&](const TimelineEvent& e) {
    // Relies on the wording of verdict(), whose failures begin with "FAIL"; change the two
    // together.
    const bool failure = e.kind == "expect" && e.detail.rfind("FAIL", 0) == 0;
    if (e.kind == "warning" && e.subject != "playtest") {
      ++res.runtimeWarnings;
      // The map gives the position in the list, which keeps the order of first sight.
      auto [it, fresh] = runtimeWarningAt.try_emplace(e.detail, runtimeWarnings.size());
      if (fresh) runtimeWarnings.emplace_back(e.detail, 0);
      ++runtimeWarnings[it->second].second;
    }
    // With quiet, failures and warnings are still printed; the trace below gets each event either
    // way.
    if (!options.quiet || failure || e.kind == "warning") {
      printLine(e);
    }
    record(e);
  });
  ScenarioDriver driver(sc);
  // Attached before the world starts, so that events and writes of the first scene's loading can
  // be checked as well.
  driver.attach(rt);
  if (trace.isOpen()) driver.onTrace(record);
  // The scene ends with the world, after the driver and the trace are gone: what
  // its behaviours store then (a map's trail) reaches the store, not them.
  struct Detach {
    Runtime* rt;
    ScenarioDriver& driver;
    // Runs once, whether called at the end or by the destructor on an early return. Being declared
    // after the driver and the world, this object is destroyed before both, while what it refers
    // to still exists.
    void now() {
      if (!rt) return;
      rt->timeline.clearSinks();
      driver.detach();
      rt = nullptr;
    }
    ~Detach() { now(); }
  } detach{&rt, driver};
  if (!world.start(errors)) return refuse(errors);
  std::vector<std::string> extra;
  while (driver.beforeFrame(rt)) {
    if (options.beforeFrame) {
      extra.clear();
      options.beforeFrame(rt, extra);
      for (auto& step : extra) {
        // A live step that cannot be read is printed and skipped; it does not make the playtest
        // fail.
        Diagnostics stepErrors;
        if (!driver.runNow(step, rt, stepErrors))
          for (auto& d : stepErrors) err << d.format() << "\n";
      }
    }
    // The order within a turn is: due steps and tasks, the window's steps, the frame itself, then
    // the positions and the state hash, which therefore show the frame's result.
    rt.frame();
    driver.afterFrame(rt);
    if (trace.isOpen() && rt.time.frame % kStateHashFrames == 0) record(stateHashRecord(rt));
    // The caller can end the run early; the finishing below still takes place.
    if (options.afterFrame && !options.afterFrame(rt)) break;
  }
  // Before the fold is flushed and the result taken, since unfinished tasks may add lines and
  // verdicts.
  driver.finish(rt);
  flushFold();
  // The sink has been counting into `res`, which the next line overwrites, so the count is carried
  // across. Warnings from loading the file are added to the driver's afterwards.
  const int runtimeCount = res.runtimeWarnings;
  res = driver.result();
  res.runtimeWarnings = runtimeCount;
  res.warnings += static_cast<int>(warnings.size());
  if (!runtimeWarnings.empty()) {
    out << "runtime warnings: " << runtimeCount << (runtimeWarnings.size() > 1 ? " (" + std::to_string(runtimeWarnings.size()) + " different)" : std::string())
        << (options.strict ? ", which fail the run with --strict" : "") << "\n";
    // With 23 different warnings, 20 are listed and the last line says "and 3 more".
    constexpr size_t kShown = 20;
    for (size_t i = 0; i < runtimeWarnings.size() && i < kShown; ++i)
      out << "  \u00d7" << runtimeWarnings[i].second << "  " << runtimeWarnings[i].first << "\n";
    if (runtimeWarnings.size() > kShown) out << "  and " << runtimeWarnings.size() - kShown << " more (the trace has them all)\n";
  }
  out << res.passed << " passed, " << res.failed << " failed";
  if (res.warnings) out << ", " << res.warnings << (res.warnings == 1 ? " warning" : " warnings");
  out << "\n";
  // Read now, because closing the world destroys the runtime that `rt` refers to.
  const double endTime = rt.time.unscaledTime;
  const int64_t endFrame = rt.time.frame;
  // The store's last word: what could not be saved fails the run, after its closing line.
  detach.now();
  if (auto unsaved = world.close()) {
    const std::string error = file.string() + ": error: " + *unsaved;
    err << error << "\n";
    res.invalid = true;
    res.errors.push_back(error);
  }
  // Written after the world is closed, since a store that cannot be saved turns the result invalid
  // and the trace must say so too.
  summary(endTime, endFrame);
  return res;
}

// Tells a playtest from other YAML files in a folder by its top-level keys. Either key is enough,
// so a playtest that lacks the other is still run and reported; a map with `objects` is taken for
// something else.
bool looksLikeScenario(const yaml::Node& root) {
  return root.IsMap() && (root["start"] || root["steps"]) && !root["objects"];
}

}  // namespace dread
