/*
 * Loads a playtest from a YAML file, checks it, and plays its timed steps against a running game
 * while counting verdicts. Steps and checks come from two tables that other files fill during
 * static initialization; Scenario::load consults them to refuse unknown names, and the later
 * stages look entries up without testing again. ScenarioWorld holds the content, store and
 * runtime, while ScenarioDriver runs due steps before a frame and is the context those steps
 * report to. The order is load, open, attach, start, then beforeFrame, frame and afterFrame in a
 * loop, and finally finish before result. runScenario is that sequence in full, together with the
 * printed output and the trace.
 */
#include "app/harness/scenario.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include <yaml-cpp/depthguard.h>

#include "host/state_hash.hpp"
#include "host/core/nearest.hpp"
#include "host/files/yamlfile.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

// At a frame time of 0.00864 seconds, 24 hours come to exactly this many frames, so the limit
// matters for frame times shorter than that.
constexpr double kMaxFrames = 10'000'000;  // a playtest's frame count, whatever its frame time

// A static inside a function is built at its first use, so a registration made by another file's
// static initializer finds the table ready whatever the link order.
std::map<std::string, ScenarioAction>& actions() {
  static std::map<std::string, ScenarioAction> a;
  return a;
}
std::map<std::string, Expectation>& expectations() {
  static std::map<std::string, Expectation> e;
  return e;
}

template <class M>
std::vector<std::string> namesOf(const M& m) {
  // The tables are ordered maps, so the names come out sorted and messages that list them do not
  // depend on the order of registration.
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

// The place of the first byte that is not UTF-8, or nothing.
std::optional<YAML::Mark> invalidUtf8(const std::string& text) {
  // Lines and columns count from 0. The column advances once per character, not per byte, so an
  // accented letter earlier on the line does not shift the reported place.
  YAML::Mark m;
  m.line = 0;
  m.column = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The top bits of the first byte give the length: 0xE2 starts with 1110, so 3 bytes. A
    // continuation byte (0x80 to 0xBF) in this position matches no pattern, gets length 0 and is
    // refused.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The length is compared with what is left before the following bytes are read, so a character
    // cut off by the end of the text is reported and nothing past the end is touched.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    if (ok && len > 1) {
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
      uint32_t cp = c & (0xFF >> (len + 1));
      // Appends six bits per following byte. For E2 82 AC the first byte leaves 0x2, then 0x82,
      // then 0x20AC, the euro sign.
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
      // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0,
      // below 0x80, and is refused as overlong.
      const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) return m;
    if (c == '\n') {
      ++m.line;
      m.column = 0;
    } else {
      ++m.column;
    }
    // Reached only for a valid character, so `len` is at least 1 and the loop moves on.
    i += len;
  }
  return std::nullopt;
}

// Refuses aliases that contain themselves and nesting past the limit, before
// anything walks the tree recursively.
bool checkShape(const YAML::Node& n, std::vector<YAML::Node>& ancestors, const StepError& error) {
  if (!n.IsSequence() && !n.IsMap()) return true;
  // Compares with the containers around this node, not with everything seen so far. An anchor used
  // twice side by side is therefore accepted, and only one that leads back into itself is refused.
  for (auto& a : ancestors)
    if (a.is(n)) {
      error(n, "an alias refers to a list or map that contains it (a cycle)");
      return false;
    }
  // The size of `ancestors` is the number of lists and maps around this one. With kMaxNesting of
  // them outside, this node would be one level too many.
  if (static_cast<int>(ancestors.size()) >= kMaxNesting) {
    error(n, "lists and maps are nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return false;
  }
  // The loops below break on an error instead of returning, so the matching pop_back is reached
  // and `ancestors` is back as it was for the caller.
  ancestors.push_back(n);
  bool ok = true;
  if (n.IsSequence()) {
    for (auto x : n)
      if (!(ok = checkShape(x, ancestors, error))) break;
  } else {
    // YAML lets a key be a list or a map, so keys are walked as well as values.
    for (auto kv : n)
      if (!(ok = checkShape(kv.first, ancestors, error) && checkShape(kv.second, ancestors, error))) break;
  }
  ancestors.pop_back();
  return ok;
}

// Duplicate keys of a map are an error at the second one.
void checkUniqueKeys(const YAML::Node& map, const StepError& error) {
  std::vector<std::string> seen;
  for (auto kv : map) {
    // Keys that are lists or maps are left out of the comparison, since they have no text to
    // compare.
    if (!kv.first.IsScalar()) continue;
    const std::string& k = kv.first.Scalar();
    if (std::find(seen.begin(), seen.end(), k) != seen.end()) error(kv.first, "'" + k + "' is given twice");
    else seen.push_back(k);
  }
}

// The nearest folder upwards that holds build.yaml wins. When none does, the starting folder
// itself is returned.
std::filesystem::path findContentRoot(std::filesystem::path dir) {
  for (auto d = dir; !d.empty(); d = d.parent_path()) {
    if (std::filesystem::exists(d / "build.yaml")) return d;
    // The parent of a root folder is that folder again, so without this test the loop would not
    // end when no build.yaml is found.
    if (d == d.parent_path()) break;
  }
  return dir;
}

void checkStepKeys(const YAML::Node& step, const std::string& action, const std::vector<std::string>& keys,
                   const StepError& error) {
  for (auto kv : step) {
    const std::string k = kv.first.Scalar();
    if (k == "at" || k == action || std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
    error(kv.first, "'" + k + "' does not belong to a " + action + " step" +
                        (keys.empty() ? "" : " (keys: " + joined(keys) + ")"));
  }
}

void checkAction(const YAML::Node& step, const std::string& action, const StepError& error) {
  // `at` throws for an unregistered name. Both callers, load and runNow, take the name from the
  // table's own keys first.
  const ScenarioAction& a = actions().at(action);
  // An unset key list leaves the step's keys unexamined. An empty list, as `expect` has, is
  // different: it allows nothing besides `at` and the action itself.
  if (a.keys) checkStepKeys(step, action, *a.keys, error);
  // A reader that looks past what the step holds must refuse the step, not end the program.
  try {
    if (a.check) a.check(step, error);
  } catch (const YAML::Exception& e) {
    error(step, "this " + action + " step cannot be read (" + e.msg + ")");
  }
}

}  // namespace

namespace {
// Two files registering one name would leave the winner to the link order: refuse it
// when the program starts, so the build that brought it never passes a test.
template <class M, class V>
void enter(M& table, const char* what, std::string name, V entry) {
  // emplace leaves an existing entry untouched and returns false in `second`. `name` is copied
  // into the table rather than moved, because the message below still needs it.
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
// The returned pointer stays good while more actions are registered, because a std::map does not
// move its entries when others are added.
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

void checkExpect(const YAML::Node& step, const StepError& error) {
  const YAML::Node v = step["expect"];
  if (!v.IsMap()) return error(v, "expect expects a map of checks, got " + describeNode(v));
  checkUniqueKeys(v, error);
  // Goes on after an unknown name, so one load reports the mistakes of the whole step.
  for (auto kv : v) {
    const std::string k = kv.first.Scalar();
    auto it = expectations().find(k);
    if (it == expectations().end()) {
      error(kv.first, unknownName("check", k, expectationNames(), "checks"));
      continue;
    }
    if (it->second.check) it->second.check(kv.second, error);
  }
}

void runExpect(const YAML::Node& step, StepContext& ctx) {
  // The cast to a reference throws std::bad_cast for a context that cannot take verdicts. The
  // driver's Impl is an ExpectContext, so steps it runs pass here.
  auto& ec = dynamic_cast<ExpectContext&>(ctx);
  for (auto kv : step["expect"]) {
    // Must come before the evaluation: a verdict reads this name and value to fill in
    // `expectation` and `expected` in its record.
    ec.checking(kv.first.Scalar(), kv.second);
    // `at` relies on checkExpect having refused unknown names before the step runs.
    expectations().at(kv.first.Scalar()).evaluate(kv.second, ec);
  }
}

[[maybe_unused]] const bool kExpectStep = [] {
  registerScenarioAction("expect", {checkExpect, runExpect, std::vector<std::string>{},
                                   [](const YAML::Node& step, std::vector<PathUse>& out) {
                                     // There are no paths to gather from a value that is not a
                                     // map; reporting that value is left to checkExpect.
                                     if (!step["expect"].IsMap()) return;
                                     for (auto kv : step["expect"])
                                       if (auto* e = findExpectation(kv.first.Scalar()); e && e->paths) e->paths(kv.second, out);
                                   }});
  return true;
}();

}  // namespace

// ---- reading the file ---------------------------------------------------------------

bool Scenario::load(const std::filesystem::path& path, Diagnostics& errors, Diagnostics& warnings) {
  // Reading goes in stages: bytes, UTF-8, YAML, shape, then keys. A failure in the stages up to
  // the shape returns at once because the next stage relies on it, while mistakes in the keys are
  // collected so that one load shows them together.
  file = path.string();
  // The caller's list may already hold errors. Success is judged by whether the list has grown
  // since this point, not by whether it is empty.
  const size_t before = errors.size();
  const StepError error = [&](const YAML::Node& n, std::string msg) {
    errors.push_back(diagAt(file, n.Mark(), std::move(msg)));
  };
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    // On some platforms a folder can be opened as a stream and then merely fails to read, so it is
    // tested for separately.
    if (!in || std::filesystem::is_directory(path)) {
      errors.push_back({file, 0, 0, "cannot read the scenario file"});
      return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  if (auto bad = invalidUtf8(text)) {
    errors.push_back(diagAt(file, *bad, "the file is not UTF-8 text (an invalid byte here)"));
    return false;
  }
  YAML::Node doc;
  if (!loadYamlText(text, file, doc, errors)) return false;
  if (!doc.IsMap()) {
    error(doc, "a scenario is a map with at least 'start' and 'steps'");
    return false;
  }
  std::vector<YAML::Node> ancestors;
  if (!checkShape(doc, ancestors, error)) return false;
  checkUniqueKeys(doc, error);

  const std::filesystem::path dir = std::filesystem::absolute(path).parent_path();
  // The default when the file has no `content` key. That key replaces it with a folder relative to
  // this file, whatever folder the program was started in.
  content = findContentRoot(dir);
  std::optional<YAML::Node> untilNode;
  for (auto kv : doc) {
    const std::string key = kv.first.Scalar();
    const YAML::Node& v = kv.second;
    if (key == "start") {
      start = values::text(v, "start", error);
    } else if (key == "content") {
      const std::string c = values::text(v, "content", error);
      // System calls take a path as text ending at the first NUL, so the folder looked up would
      // not be the one named.
      if (c.find('\0') != std::string::npos) {
        error(v, "content names a folder whose name holds a NUL character");
      } else if (!c.empty()) {
        content = (dir / c).lexically_normal();
        if (!std::filesystem::exists(content / "build.yaml"))
          error(v, "content names '" + c + "', which holds no build.yaml (the folder is relative to this file)");
      }
    } else if (key == "frameTime") {
      frameTime = values::number(v, "frameTime (seconds per frame)", error, kMinFrameTime, 1.0);
    } else if (key == "fixedTime") {
      fixedTime = values::floatValue(v, "fixedTime (seconds per physics step)", error, kMinFrameTime, 1.0);
    } else if (key == "seed") {
      // A list or map gives an empty text here, which the test below reports like any other value
      // that is not a number.
      const std::string& s = v.IsScalar() ? v.Scalar() : std::string();
      // The number has to use up the whole text: "12x" stops at the x and is refused, and a value
      // too large for `seed` comes back with an error code.
      auto r = std::from_chars(s.data(), s.data() + s.size(), seed);
      if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        error(v, "seed expects a whole number of 0 or more, got " + describeNode(v));
    } else if (key == "platform") {
      platform = values::text(v, "platform", error);
      if (platform != "Android" && platform != "IPhonePlayer") error(v, "platform expects \"Android\" or \"IPhonePlayer\"");
    } else if (key == "prefs") {
      if (!values::map(v, "prefs", error)) continue;
      for (auto p : v) {
        if (!p.second.IsScalar()) {
          error(p.second, "a stored value is an integer, a number with a point, or a text");
          continue;
        }
        // Kept as a list in the order of the file; ScenarioWorld::open writes the values in that
        // order.
        prefs.emplace_back(p.first.Scalar(), values::value(p.second, "prefs " + p.first.Scalar(), error));
      }
    } else if (key == "until") {
      until = values::number(v, "until (seconds)", error, 0.0, kMaxPlaytestSeconds);
      // Remembered so that a playtest with too many frames can be reported at its `until` line.
      untilNode = v;
    } else if (key == "steps") {
      if (!v.IsSequence()) {
        error(v, "steps expects a list");
        continue;
      }
      // An index and not a pointer, because `steps` grows while the file is read and may move its
      // elements.
      std::optional<size_t> latest;  // the step with the latest time so far
      for (auto s : v) {
        if (!s.IsMap()) {
          error(s, "a step is a map: {at: SECONDS, ACTION: ...}");
          continue;
        }
        checkUniqueKeys(s, error);
        Step step;
        // A yaml-cpp iterator value is a node and a key-value pair at once; the cast picks the
        // node.
        step.node = static_cast<const YAML::Node&>(s);
        // Marks count lines from 0, while messages and editors count from 1.
        step.line = s.Mark().line + 1;
        const YAML::Node at = s["at"];
        // A step without `at` is reported but still examined, so mistakes in its action show up in
        // the same load.
        if (!at) error(s, "a step needs 'at', its time in seconds");
        else
          step.at = values::number(
              at, "at",
              [&](const YAML::Node& n, std::string) {
                // Replaces the message that values::number passes in with one that states the
                // allowed range.
                error(n, "at expects a time in seconds from 0 to " + formatNumber(kMaxPlaytestSeconds) +
                             " (24 hours), got " + describeNode(n));
              },
              0.0, kMaxPlaytestSeconds);
        std::vector<std::string> found, unknown;
        for (auto part : s) {
          const std::string k = part.first.Scalar();
          if (k == "at") continue;
          if (actions().count(k)) found.push_back(k);
          else unknown.push_back(k);
        }
        // Exactly one registered action is required. With none, the first unknown key is named
        // together with the nearest known action, since a misspelling is a likely cause.
        if (found.size() != 1) {
          error(s, found.empty() ? "a step needs one action (" + joined(scenarioActionNames()) + ")" +
                                       (unknown.empty() ? "" : "; '" + unknown[0] + "' is not one" +
                                                                   didYouMean(unknown[0], scenarioActionNames()))
                                 : "a step holds one action, this one has " + std::to_string(found.size()) + ": " +
                                       joined(found));
          continue;
        }
        step.action = found[0];
        checkAction(s, step.action, error);
        // Compares with the latest time so far, not with the step just before. For steps at 1, 5,
        // 2 and 3, both the third and the fourth are reported against the one at 5. This is a
        // warning, and the playtest still runs.
        if (latest && step.at < steps[*latest].at)
          warnings.push_back(diagAt(file, at.Mark(),
                                    "this step at " + formatNumber(step.at) + " comes after line " +
                                        std::to_string(steps[*latest].line) + " at " + formatNumber(steps[*latest].at) +
                                        "; steps run in time order"));
        steps.push_back(step);
        // With equal times the later line takes over, so a warning names the closest line that
        // holds the latest time.
        if (!latest || step.at >= steps[*latest].at) latest = steps.size() - 1;
      }
    } else if (key == "description" || key == "name") {
    } else {
      error(kv.first, unknownName("scenario key", key,
                                  {"start", "content", "frameTime", "fixedTime", "seed", "platform", "prefs", "until", "steps",
                                   "description"},
                                  "keys"));
    }
  }
  // Asked only when nothing else is wrong, because a `start` of the wrong kind also leaves the
  // text empty and has been reported already.
  if (start.empty() && errors.size() == before) error(doc, "the scenario needs 'start', the scene to load first");
  // The small tolerance is the one beforeFrame uses for the end of the playtest, so a step exactly
  // at `until` is accepted here and still gets its frame there.
  if (until && errors.size() == before) {
    for (auto& s : steps)
      if (s.at > *until + 1e-9)
        errors.push_back(diagAt(file, s.node["at"].Mark(),
                                "this step at " + formatNumber(s.at) + " comes after the end of the playtest (until: " +
                                    formatNumber(*until) + "), so it would never run"));
  }
  // Needs a valid frameTime and `end`, hence the test for errors first. As an example, 86400
  // seconds at 0.005 seconds a frame would be 17,280,000 frames, above the limit.
  if (errors.size() == before && end() / frameTime > kMaxFrames) {
    const YAML::Node where = untilNode ? *untilNode : doc;
    error(where, "the playtest would run " + std::to_string(static_cast<long long>(std::ceil(end() / frameTime))) +
                     " frames; at most " + std::to_string(static_cast<long long>(kMaxFrames)) +
                     " (lower until or raise frameTime)");
  }
  return errors.size() == before;
}

double Scenario::end() const {
  // Without `until` the playtest runs one second past its latest step: steps at 2 and 5.5 end it
  // at 6.5, and no steps at all end it at 1. The maximum is needed because steps may stand out of
  // time order.
  if (until) return *until;
  double last = 0.0;
  for (auto& s : steps) last = std::max(last, s.at);
  return last + 1.0;
}

// ---- the world ----------------------------------------------------------------------

ScenarioWorld::ScenarioWorld() = default;
ScenarioWorld::~ScenarioWorld() = default;

bool ScenarioWorld::open(const Scenario& sc, const ScenarioOptions& options, Diagnostics& errors) {
  // Only the address is kept, for start to use, so the scenario has to live until then.
  sc_ = &sc;
  if (!content_.load(sc.content, errors)) return false;
  if (!content_.indexOf(sc.start)) {
    errors.push_back({sc.file, 0, 0,
                      "start scene '" + sc.start + "' is not in the build manifest of " + sc.content.string() +
                          didYouMean(sc.start, content_.scenes())});
    return false;
  }
  // The runtime does not exist yet, so warnings from opening the store are put aside here and
  // start passes them on.
  store_ = std::make_unique<Store>(options.prefsPath.empty() ? std::string(":memory:") : options.prefsPath,
                                   [this](std::string_view w) { storeWarnings_.emplace_back(w); });
  // The stored values go in before onWrite is set, so they neither appear on the timeline nor
  // count as writes of the playtest.
  for (auto& [key, v] : sc.prefs) {
    // The integer test comes first because is_number is true for integers too. Otherwise 3 would
    // be stored as a float.
    if (v.is_number_integer()) store_->SetInt(key, v.get<int32_t>());
    else if (v.is_number()) store_->SetFloat(key, v.get<float>());
    else if (v.is_string()) store_->SetString(key, v.get<std::string>());
    else if (v.is_boolean()) store_->SetInt(key, v.get<bool>() ? 1 : 0);
  }
  store_->commit();

  RunSettings rs;
  rs.frameTime = sc.frameTime;
  rs.fixedTime = sc.fixedTime;
  rs.platform = sc.platform;
  rs.seed = sc.seed;
  runtime_ = std::make_unique<Runtime>(content_, *store_, rs);
  Runtime& rt = *runtime_;
  // Puts on the timeline only writes that change a value. The driver's attach wraps this function
  // with one that counts equal writes as well.
  store_->onWrite = [&rt](std::string_view key, const PrefValue& v, bool changed) {
    if (!changed || !rt.timeline.enabled()) return;
    std::string shown;
    nlohmann::json j;
    if (auto* i = std::get_if<int32_t>(&v)) shown = std::to_string(*i), j = *i;
    else if (auto* f = std::get_if<float>(&v)) shown = formatFloat(*f), j = *f;
    else shown = "\"" + std::get<std::string>(v) + "\"", j = std::get<std::string>(v);
    rt.timeline.emit("store", std::string(key), "= " + shown, j);
  };
  return true;
}

// Call it after open, which has made the runtime and confirmed that the start scene has an index.
// The driver is to be attached in between, or it misses the events of the first scene's loading.
bool ScenarioWorld::start(Diagnostics& errors) {
  Runtime& rt = *runtime_;
  for (auto& w : storeWarnings_) rt.warn(w);
  // Set before the scene loads so that events emitted during loading carry time 0 and frame 0.
  rt.timeline.setClock(0.0, 0);
  return rt.loadSceneNow(*content_.indexOf(sc_->start), errors);
}

// ---- the driver ---------------------------------------------------------------------

GameObject* StepContext::find(std::string_view path) { return findPath(runtime(), path); }

// What steps and checks see of the driver, and the state they share: the verdict counts, the
// events and writes since the last `expect`, and the tasks that run over several frames. `current`
// names the step at work, so messages can point at its line.
class ScenarioDriver::Impl final : public ExpectContext {
 public:
  explicit Impl(const Scenario& s) : sc(s), done(s.steps.size(), false) {}

  Runtime& runtime() override { return *rt; }
  bool fromFile() const override { return !live; }
  std::string where() const override {
    return current ? sc.file + ":" + std::to_string(current->line) : sc.file;
  }
  // Counts the result, then emits it as an "expect" event. The printed line begins with "FAIL" on
  // failure, and runScenario looks for that word to show failures in quiet mode.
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
    // A value given through `observed` is preferred; failing that, a failed check records its
    // failure text as what was found.
    if (!actual.is_null()) data["actual"] = std::move(actual);
    else if (!ok) data["actual"] = failure;
    // Cleared so that the next verdict of the same check does not inherit this value.
    actual = nullptr;
    rt->timeline.emit("expect", "", ok ? "ok   " + what : "FAIL " + what + ": " + failure + " (" + place + ")",
                      std::move(data));
  }
  // Belongs to the next verdict, so a check calls it before that verdict.
  void observed(nlohmann::json value) override { actual = std::move(value); }
  void checking(const std::string& name, const YAML::Node& value) override {
    checkName = name;
    expectedNode = value;
  }
  // The part of the check's value that a verdict is about: a check of several
  // objects gives one verdict per path ("text HUD/Label ..."), so the value under
  // the path the verdict names; else the whole value.
  nlohmann::json expectedFor(const std::string& what) const {
    // The value was checked when the step was accepted, so a complaint while copying it for the
    // record has nowhere useful to go and is dropped.
    const auto quiet = [](const YAML::Node&, std::string) {};
    if (expectedNode.IsMap()) {
      const std::string head = checkName + " ";
      for (auto kv : expectedNode) {
        if (!kv.first.IsScalar()) continue;
        const std::string named = head + kv.first.Scalar();
        // For the check `tag` with the key Fuse1, the verdict "tag Fuse1 Fuse" starts with "tag
        // Fuse1 " and yields "Fuse". The added space keeps Fuse1 from claiming a verdict about
        // Fuse10.
        if (what == named || what.rfind(named + " ", 0) == 0) return values::value(kv.second, checkName, quiet);
      }
    }
    return values::value(expectedNode, checkName, quiet);
  }
  void trace(std::string kind, std::string subject, nlohmann::json data) {
    if (!traceSink) return;
    traceSink(TimelineEvent{clock, frame, std::move(kind), std::move(subject), "", std::move(data)});
  }
  // The step as it was written, for the trace: input steps as "input", others as "step".
  void traceStep(const YAML::Node& node, const std::string& action) {
    static const std::set<std::string> input{"hold", "release", "press", "key", "axis", "pointer", "click"};
    const auto quiet = [](const YAML::Node&, std::string) {};
    nlohmann::json data = values::value(node, action, quiet);
    // The event carries the clock of the frame in which the step really ran, so the written time
    // is left out.
    if (data.is_object()) data.erase("at");
    data["step"] = where();
    std::string subject = node[action].IsScalar() ? node[action].Scalar() : std::string();
    // afterFrame follows the paths remembered here and traces where those objects go.
    if (action == "walk" || action == "teleport") moved.insert(subject);
    trace(input.count(action) ? "input" : "step", action, std::move(data));
  }
  void warn(const std::string& text) override {
    ++warnings;
    rt->timeline.emit("warning", "playtest", text + " (" + where() + ")", {{"playtest", true}, {"step", where()}});
  }
  void startTask(std::string key, std::unique_ptr<StepTask> task) override {
    // At most one task runs per key. A new one ends its predecessor, and the old task is told
    // before it is removed.
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
      if (it->key == key) {
        const Scenario::Step* was = current;
        // While the old task is told, `current` is the step that began it, so anything it reports
        // names its own line and not that of the step replacing it.
        current = it->step;
        it->task->replaced(*this);
        current = was;
        // Erasing invalidates the iterator, so the loop has to be left right after.
        tasks.erase(it);
        break;
      }
    tasks.push_back({std::move(key), std::move(task), current});
  }
  GameObject* find(std::string_view path) override {
    GameObject* o = StepContext::find(path);
    // A path with an index has made its choice, and a path already warned about stays quiet, so a
    // check repeated through the playtest gives one warning.
    if (o && path.find('[') == std::string_view::npos && !warnedPaths.count(std::string(path))) {
      // Each part of the path is the first of its name; say so when it had namesakes.
      for (GameObject* at = o; at; at = at->parent()) {
        // Counts the siblings that share the name, the object itself included, so 1 means no
        // namesakes. With two Crates under A, the path A/Crate gives 2, and since indexes start at
        // 0 the message offers Crate[1] for the second.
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

  // Starts a new stretch for checks that look back, such as `writes` and `noLog`. It runs after a
  // whole `expect` step, so the checks of one step see the same events and writes.
  void sinceNow() {
    events_.clear();
    writes_.clear();
    rt->timeline.clearLog();
    checkName.clear();
    expectedNode = YAML::Node();
  }

  // A reference, so the scenario must outlive the driver.
  const Scenario& sc;
  Runtime* rt = nullptr;
  // Null outside a step from the file and its tasks; `where` then gives the file without a line.
  const Scenario::Step* current = nullptr;
  std::vector<bool> done;
  // The steps before this index are done. Later ones may be done too, since a step written further
  // down can be due earlier.
  size_t firstPending = 0;
  int passed = 0, failed = 0, warnings = 0;
  std::vector<TimelineEvent> events_;
  std::vector<Write> writes_;
  std::set<std::string> warnedPaths;
  std::vector<std::string> failures;
  std::string checkName;  // of the expect step being evaluated
  YAML::Node expectedNode;
  nlohmann::json actual;
  std::function<void(const TimelineEvent&)> traceSink;
  double clock = 0.0;
  int64_t frame = 0;
  std::set<std::string> moved;  // paths that walk and teleport steps named
  // The last position traced for a path, which is not necessarily the one from the last frame.
  std::map<std::string, glm::vec3> lastPosition;
  bool live = false;  // running a step of a window's input
  struct Task {
    std::string key;
    std::unique_ptr<StepTask> task;
    const Scenario::Step* step;
  };
  std::vector<Task> tasks;
};

ScenarioDriver::ScenarioDriver(const Scenario& sc) : impl_(std::make_unique<Impl>(sc)) {}
ScenarioDriver::~ScenarioDriver() = default;

void ScenarioDriver::attach(Runtime& rt) {
  Impl& d = *impl_;
  d.rt = &rt;
  // The sink and the store callback below hold a reference to this driver's state, so both have to
  // be removed before the driver is destroyed; runScenario does that with Detach.
  rt.timeline.addSink([&d](const TimelineEvent& e) {
    // Verdicts are kept out, so the result of one check is not an event for the next.
    if (e.kind != "expect") d.events_.push_back(e);
  });
  // The callback already there is kept and called at the end of the new one, so changed values
  // still reach the timeline.
  auto previous = std::move(rt.store.onWrite);
  rt.store.onWrite = [&d, previous](std::string_view key, const PrefValue& v, bool changed) {
    nlohmann::json j;
    if (auto* i = std::get_if<int32_t>(&v)) j = *i;
    else if (auto* f = std::get_if<float>(&v)) j = *f;
    else j = std::get<std::string>(v);
    // `changed` is not looked at, which is how writes of an equal value come to be counted.
    d.writes_.push_back({std::string(key), std::move(j)});
    if (previous) previous(key, v, changed);
  };
}

bool ScenarioDriver::beforeFrame(Runtime& rt) {
  Impl& d = *impl_;
  d.rt = &rt;
  // The time of the frame about to run, not of the last one. With unscaledTime at 0.04 and
  // frameTime 0.02 it is 0.06, so a step at 0.05 runs now, ahead of that frame.
  const double t = rt.time.unscaledTime + d.sc.frameTime;
  // Adding up frame times leaves small rounding errors. The tolerance keeps the last frame, and
  // below it a step exactly on a frame's time, from slipping because of them.
  if (t > d.sc.end() + 1e-9 || rt.quitRequested()) return false;
  rt.timeline.setClock(t, rt.time.frame + 1);
  d.clock = t;
  d.frame = rt.time.frame + 1;
  const auto& steps = d.sc.steps;
  for (size_t i = d.firstPending; i < steps.size(); ++i) {
    if (d.done[i] || steps[i].at > t + 1e-9) continue;
    d.done[i] = true;
    d.current = &steps[i];
    // An `expect` step is not traced as a step, since its verdicts are recorded themselves.
    if (steps[i].action != "expect") d.traceStep(steps[i].node, steps[i].action);
    actions().at(steps[i].action).run(steps[i].node, d);
    if (steps[i].action == "expect") d.sinceNow();
  }
  while (d.firstPending < steps.size() && d.done[d.firstPending]) ++d.firstPending;
  // Comes after the steps, so a task begun in this frame advances for the first time before this
  // same frame. A true result means the task is finished; erasing moves the next one to index `i`,
  // so `i` stays put.
  for (size_t i = 0; i < d.tasks.size();) {
    d.current = d.tasks[i].step;
    if (d.tasks[i].task->advance(d)) d.tasks.erase(d.tasks.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
  d.current = nullptr;
  return true;
}

// Runs a step that does not come from the file, at once and whatever its time. It passes the same
// action check as a file step, and one that fails it leaves the game untouched.
bool ScenarioDriver::runNow(const YAML::Node& step, Runtime& rt, Diagnostics& errors) {
  Impl& d = *impl_;
  d.rt = &rt;
  const size_t before = errors.size();
  const StepError error = [&](const YAML::Node& n, std::string msg) { errors.push_back(diagAt("step", n.Mark(), std::move(msg))); };
  std::string action;
  if (step.IsMap())
    for (auto kv : step)
      if (kv.first.IsScalar() && actions().count(kv.first.Scalar())) action = kv.first.Scalar();
  if (action.empty()) error(step, "a step needs one action (" + joined(scenarioActionNames()) + ")");
  else checkAction(step, action, error);
  if (errors.size() != before) return false;
  // No line of the file belongs to this step, so `where` falls back to the file name, and `live`
  // makes fromFile answer false while it runs.
  d.current = nullptr;
  d.live = true;
  if (action != "expect") d.traceStep(step, action);
  actions().at(action).run(step, d);
  d.live = false;
  if (action == "expect") d.sinceNow();
  return true;
}

void ScenarioDriver::afterFrame(Runtime& rt) {
  Impl& d = *impl_;
  if (!d.traceSink) return;
  // The objects steps moved, and the player wherever input took it.
  std::vector<std::pair<std::string, GameObject*>> watched;
  for (auto& path : d.moved)
    if (GameObject* o = findPath(rt, path)) watched.emplace_back(path, o);
  // Objects tagged Player are followed without being named. Those already in `moved` under the
  // same path are left out, so they are not traced twice.
  if (Scene* scene = rt.scene())
    for (GameObject* o : scene->findWithTag("Player"))
      if (!d.moved.count(o->path())) watched.emplace_back(o->path(), o);
  for (auto& [path, o] : watched) {
    const glm::vec3 p = o->position();
    auto [it, fresh] = d.lastPosition.try_emplace(path, p);
    // Measured from the last traced position, so slow drift adds up and is reported in time. At
    // 0.00004 a frame along a line, the third frame reaches 0.00012 and is traced.
    if (!fresh && glm::length(p - it->second) < 1e-4f) continue;
    it->second = p;
    // Floats in their shortest form, as the timeline writes them.
    const auto num = [](float v) { return std::stod(formatFloat(v)); };
    d.trace("position", path, {{"at", {num(p.x), num(p.y), num(p.z)}}});
  }
}

void ScenarioDriver::onTrace(std::function<void(const TimelineEvent&)> sink) { impl_->traceSink = std::move(sink); }

// Tells the tasks still running that the playtest is over, each under its own step's line. They
// may give verdicts or warnings here, so call it before result.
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

GameObject* findPath(const Scene& scene, std::string_view path) {
  const Scene* s = &scene;
  // A path without an index goes to the scene's own lookup; the walk below is for paths with at
  // least one.
  if (path.find('[') == std::string_view::npos) return s->find(path);
  // "A/B[1]/C": each part names a child, and an index picks among siblings of that name.
  GameObject* at = nullptr;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    size_t index = 0;
    if (const size_t open = part.find('['); open != std::string_view::npos) {
      // `part` holds at least the bracket here, so back() has a character to read.
      if (part.back() != ']') return nullptr;
      // For "B[12]", `open` is 1 and the size 5, so two characters from position 2 are taken.
      // Empty brackets, other text and numbers too large are refused below, and the path then
      // finds nothing.
      std::string_view digits = part.substr(open + 1, part.size() - open - 2);
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return nullptr;
      part = part.substr(0, open);
    }
    GameObject* next = nullptr;
    auto pick = [&](GameObject* o) {
      // `index` is lowered only by objects of the right name. For B[1] the first B sees 1 and is
      // passed over, and the second sees 0 and is taken.
      if (o->name() == part && index-- == 0) next = o;
      return next != nullptr;
    };
    // The first part is looked for among the scene's roots, so a path with an index has to start
    // at the top.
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
  // Diagnostics print with the word "error"; the first such marker, 9 characters long, is swapped
  // for "warning".
  if (auto p = s.find(": error: "); p != std::string::npos) s.replace(p, 9, ": warning: ");
  return s;
}
}  // namespace

// Plays one file from start to finish. A playtest that cannot run returns with `invalid` set and
// the reasons in `errors`, which is a different outcome from one that ran and failed.
ScenarioResult runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                           std::ostream& err) {
  ScenarioResult res;
  // The trace opens first, so that a playtest that cannot run says why in it too.
  std::ofstream trace;
  if (!options.tracePath.empty()) {
    trace.open(options.tracePath, std::ios::trunc);
    if (!trace) {
      err << options.tracePath << ": error: cannot write the trace file\n";
      res.invalid = true;
      res.errors.push_back(options.tracePath + ": error: cannot write the trace file");
      return res;
    }
  }
  const auto record = [&](const TimelineEvent& e) {
    if (trace.is_open()) trace << Timeline::formatJson(e) << "\n";
  };
  // The closing record: the verdict of the whole playtest.
  const auto summary = [&](double time, int64_t frame) {
    // "invalid" is tested first: a playtest that was refused has no verdicts and would otherwise
    // read as a pass.
    nlohmann::json data{{"result", res.invalid ? "invalid" : res.failed > 0 ? "fail" : "pass"},
                        {"passed", res.passed},
                        {"failed", res.failed},
                        {"warnings", res.warnings}};
    if (res.invalid) data["errors"] = res.errors;
    if (!res.failures.empty()) data["failures"] = res.failures;
    record(TimelineEvent{time, frame, "summary", file.string(), "", std::move(data)});
  };
  // Hands back the result so that the places that give up can return it in one statement. The
  // closing record is written here too, at time 0.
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
    // A refused file still gets an opening record, in which the file name is the one thing known
    // for certain.
    record(TimelineEvent{0.0, 0, "playtest", file.string(), "", {{"file", file.string()}}});
    return refuse(errors);
  }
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
  rt.timeline.addSink([&](const TimelineEvent& e) {
    const bool failure = e.kind == "expect" && e.detail.rfind("FAIL", 0) == 0;
    // Quiet mode still prints failures and warnings; the trace below receives the event in either
    // mode.
    if (!options.quiet || failure || e.kind == "warning") out << Timeline::formatLine(e) << "\n";
    record(e);
  });
  ScenarioDriver driver(sc);
  driver.attach(rt);
  if (trace.is_open()) driver.onTrace(record);
  // The scene ends with the world, after the driver and the trace are gone: what
  // its behaviours store then (a map's trail) reaches the store, not them.
  struct Detach {
    // Locals are destroyed in reverse order. Declared after `world` and `driver`, this one goes
    // first on each way out from here on, including a failed start.
    Runtime& rt;
    ~Detach() {
      rt.timeline.clearSinks();
      rt.store.onWrite = nullptr;
    }
  } detach{rt};
  // The sinks are in place by now, so events from loading the first scene are printed, recorded
  // and seen by the first checks.
  if (!world.start(errors)) return refuse(errors);
  std::vector<YAML::Node> extra;
  while (driver.beforeFrame(rt)) {
    if (options.beforeFrame) {
      extra.clear();
      // The callback may fill `extra` with live steps. They run after the file's steps that are
      // due and before the same frame.
      options.beforeFrame(rt, extra);
      for (auto& step : extra) {
        Diagnostics stepErrors;
        // A live step that is refused goes to the error output; the playtest carries on and its
        // verdict is unaffected.
        if (!driver.runNow(step, rt, stepErrors))
          for (auto& d : stepErrors) err << d.format() << "\n";
      }
    }
    // The clock and the input of the steps have to be set before this call, and positions and the
    // state hash are read after it, so they describe the finished frame.
    rt.frame();
    driver.afterFrame(rt);
    if (trace.is_open() && rt.time.frame % kStateHashFrames == 0) record(stateHashRecord(rt));
    // Leaving the loop this way still passes through finish and the summary, so the verdicts
    // gathered so far are reported.
    if (options.afterFrame && !options.afterFrame(rt)) break;
  }
  driver.finish(rt);
  // Replaces the whole result, which is why warnings from loading are added afterwards and not
  // before.
  res = driver.result();
  res.warnings += static_cast<int>(warnings.size());
  out << res.passed << " passed, " << res.failed << " failed";
  if (res.warnings) out << ", " << res.warnings << (res.warnings == 1 ? " warning" : " warnings");
  out << "\n";
  summary(rt.time.unscaledTime, rt.time.frame);
  return res;
}

bool looksLikeScenario(const std::filesystem::path& file) {
  try {
    YAML::Node doc = YAML::LoadFile(file.string());
    // Being a map is tested before the keys are looked up. A file with `objects` is turned down
    // even when it has `start` or `steps`.
    return doc.IsMap() && (doc["start"] || doc["steps"]) && !doc["objects"];
  } catch (const YAML::Exception&) {
    // yaml-cpp throws the same family of exceptions for a file it cannot open and for one it
    // cannot parse, so both simply count as no scenario.
    return false;
  }
}

}  // namespace dread
