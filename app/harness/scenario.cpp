#include "app/harness/scenario.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>

#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/store.hpp"
#include "host/platform/ui.hpp"

namespace dread {

namespace {

std::map<std::string, ScenarioAction>& actions() {
  static std::map<std::string, ScenarioAction> a;
  return a;
}

// Keys that may stand beside an action in the same step.
const std::map<std::string, std::vector<std::string>> kBuiltins = {
    {"hold", {}},          {"release", {}},        {"press", {}},        {"key", {}},
    {"axis", {"value"}},   {"pointer", {}},        {"click", {}},        {"teleport", {"to"}},
    {"walk", {"to", "speed"}}, {"call", {"op", "arg"}}, {"expect", {}},
};
const std::vector<std::string> kExpectKeys = {"scene", "active", "exists", "text",   "prefs",
                                              "noPrefs", "timeScale", "volume", "field", "log",
                                              "sounds"};

struct Step {
  double at = 0.0;
  std::string action;
  YAML::Node node;
  bool done = false;
};

struct Scenario {
  std::string start;
  std::filesystem::path content;
  double frameTime = 1.0 / 60.0;
  float fixedTime = 0.02f;
  uint64_t seed = 1;
  std::string platform = "Android";
  YAML::Node prefs;
  std::optional<double> until;
  std::vector<Step> steps;
};

std::filesystem::path findContentRoot(std::filesystem::path dir) {
  dir = std::filesystem::absolute(dir);
  for (auto d = dir; !d.empty(); d = d.parent_path()) {
    if (std::filesystem::exists(d / "build.yaml")) return d;
    if (d == d.parent_path()) break;
  }
  return dir;
}

bool isQuoted(const YAML::Node& n) { return n.Tag() == "!"; }

// Scenario values: an integer is an int, a number with a point a float, else text.
nlohmann::json toJson(const YAML::Node& n) {
  if (!n.IsDefined() || n.IsNull()) return nullptr;
  if (n.IsSequence()) {
    nlohmann::json a = nlohmann::json::array();
    for (auto x : n) a.push_back(toJson(x));
    return a;
  }
  if (n.IsMap()) {
    nlohmann::json o = nlohmann::json::object();
    for (auto kv : n) o[kv.first.Scalar()] = toJson(kv.second);
    return o;
  }
  const std::string& s = n.Scalar();
  if (isQuoted(n)) return s;
  if (s == "true") return true;
  if (s == "false") return false;
  try {
    size_t used = 0;
    long long i = std::stoll(s, &used);
    if (used == s.size()) return i;
  } catch (...) {
  }
  try {
    size_t used = 0;
    double d = std::stod(s, &used);
    if (used == s.size()) return d;
  } catch (...) {
  }
  return s;
}

bool close(const nlohmann::json& got, const nlohmann::json& want) {
  if (got.is_number() && want.is_number()) {
    double a = got.get<double>(), b = want.get<double>();
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
  }
  if (got.is_array() && want.is_array()) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (!close(got[i], want[i])) return false;
    return true;
  }
  if (got.is_object() && want.is_object()) {
    for (auto& [k, v] : want.items())
      if (!got.contains(k) || !close(got[k], v)) return false;
    return true;
  }
  return got == want;
}

std::string show(const nlohmann::json& j) { return j.dump(); }

class Runner {
 public:
  Runner(const std::filesystem::path& file, const ScenarioOptions& opt, std::ostream& out, std::ostream& err)
      : file_(file.string()), opt_(opt), out_(out), err_(err) {}

  void error(const YAML::Node& n, std::string msg) { diags.push_back(diagAt(file_, n.Mark(), std::move(msg))); }
  void error(const YAML::Mark& m, std::string msg) { diags.push_back(diagAt(file_, m, std::move(msg))); }

  bool parse(const std::filesystem::path& file) {
    YAML::Node doc;
    try {
      doc = YAML::LoadFile(file_);
    } catch (const YAML::BadFile&) {
      diags.push_back({file_, 0, 0, "cannot read the scenario file"});
      return false;
    } catch (const YAML::ParserException& e) {
      diags.push_back(diagAt(file_, e.mark, e.msg));
      return false;
    }
    if (!doc.IsMap()) {
      error(doc, "a scenario is a map with at least 'start' and 'steps'");
      return false;
    }
    auto num = [&](const YAML::Node& n, const char* what, double& out) {
      try {
        out = n.as<double>();
        if (!std::isfinite(out)) throw YAML::Exception(n.Mark(), "not finite");
        return true;
      } catch (const YAML::Exception&) {
        error(n, std::string(what) + " expects a number, got " + describeNode(n));
        return false;
      }
    };
    // A bare file name has an empty parent: resolve it against the working folder first.
    const std::filesystem::path dir = std::filesystem::absolute(file).parent_path();
    sc.content = findContentRoot(dir);
    for (auto kv : doc) {
      const std::string key = kv.first.Scalar();
      const YAML::Node& v = kv.second;
      double d = 0;
      if (key == "start") {
        if (!v.IsScalar()) error(v, "start expects a scene name");
        else sc.start = v.Scalar();
      } else if (key == "content") {
        if (!v.IsScalar()) error(v, "content expects a folder, relative to this file");
        else sc.content = dir / v.Scalar();
      } else if (key == "frameTime") {
        if (num(v, "frameTime", d)) {
          if (d <= 0 || d > 1) error(v, "frameTime expects seconds per frame, above 0 and at most 1");
          else sc.frameTime = d;
        }
      } else if (key == "fixedTime") {
        if (num(v, "fixedTime", d)) {
          if (d <= 0 || d > 1) error(v, "fixedTime expects seconds per physics step, above 0 and at most 1");
          else sc.fixedTime = static_cast<float>(d);
        }
      } else if (key == "seed") {
        try {
          sc.seed = v.as<uint64_t>();
        } catch (const YAML::Exception&) {
          error(v, "seed expects a whole number");
        }
      } else if (key == "platform") {
        if (!v.IsScalar() || (v.Scalar() != "Android" && v.Scalar() != "IPhonePlayer"))
          error(v, "platform expects \"Android\" or \"IPhonePlayer\"");
        else sc.platform = v.Scalar();
      } else if (key == "prefs") {
        if (!v.IsMap()) error(v, "prefs expects a map of keys to values");
        else
          for (auto p : v)
            if (!p.second.IsScalar()) error(p.second, "a stored value is an integer, a number with a point, or a text");
        sc.prefs = v;
      } else if (key == "until") {
        if (num(v, "until", d)) sc.until = d;
      } else if (key == "steps") {
        parseSteps(v);
      } else if (key == "description" || key == "name") {
      } else {
        error(kv.first, "unknown scenario key '" + key +
                            "' (keys: start, content, frameTime, fixedTime, seed, platform, prefs, until, steps, description)");
      }
    }
    if (sc.start.empty()) error(doc, "the scenario needs 'start', the scene to load first");
    return diags.empty();
  }

  void parseSteps(const YAML::Node& list) {
    if (!list.IsSequence()) return error(list, "steps expects a list");
    for (auto s : list) {
      if (!s.IsMap()) {
        error(s, "a step is a map: {at: SECONDS, ACTION: ...}");
        continue;
      }
      Step step;
      step.node = static_cast<const YAML::Node&>(s);
      YAML::Node at = s["at"];
      if (!at) error(s, "a step needs 'at', its time in seconds");
      else {
        try {
          step.at = at.as<double>();
          if (step.at < 0 || !std::isfinite(step.at)) error(at, "at expects a time of 0 or more");
        } catch (const YAML::Exception&) {
          error(at, "at expects a time in seconds, got " + describeNode(at));
        }
      }
      std::vector<std::string> found;
      for (auto kv : s) {
        std::string k = kv.first.Scalar();
        if (k == "at") continue;
        if (kBuiltins.count(k) || actions().count(k)) found.push_back(k);
      }
      if (found.size() != 1) {
        std::string known;
        for (auto& [k, _] : kBuiltins) known += (known.empty() ? "" : ", ") + k;
        for (auto& [k, _] : actions())
          if (!kBuiltins.count(k)) known += ", " + k;
        error(s, found.empty() ? "a step needs one action (" + known + ")" : "a step holds one action, this one has " + std::to_string(found.size()));
        continue;
      }
      step.action = found[0];
      checkStep(step);
      sc.steps.push_back(step);
    }
  }

  void checkStep(const Step& st) {
    const YAML::Node& s = st.node;
    const YAML::Node v = s[st.action];
    auto builtin = kBuiltins.find(st.action);
    auto custom = actions().find(st.action);
    if (custom != actions().end() && (builtin == kBuiltins.end() || custom->second.check)) {
      if (custom->second.check) custom->second.check(s, [this](const YAML::Node& n, std::string m) { error(n, std::move(m)); });
      return;
    }
    for (auto kv : s) {
      std::string k = kv.first.Scalar();
      if (k == "at" || k == st.action) continue;
      auto& allowed = builtin->second;
      if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
        error(kv.first, "'" + k + "' does not belong to a " + st.action + " step");
    }
    auto vec = [&](const YAML::Node& n, size_t count, const std::string& what) {
      bool ok = n.IsSequence() && n.size() == count;
      if (ok)
        for (auto x : n) try {
            (void)x.as<double>();
          } catch (const YAML::Exception&) {
            ok = false;
          }
      if (!ok) error(n, what + " expects " + (count == 2 ? "[x, y]" : "[x, y, z]"));
    };
    const std::string& a = st.action;
    if (a == "hold" || a == "release" || a == "press") {
      if (!v.IsScalar()) error(v, a + " expects a button name such as \"Use\"");
    } else if (a == "key") {
      KeyCode k;
      if (!v.IsScalar() || !parseKey(v.Scalar(), k)) error(v, "key expects a key name such as \"Escape\", \"Tab\", \"M\"");
    } else if (a == "axis") {
      if (!v.IsScalar()) error(v, "axis expects an axis name such as \"Mouse X\"");
      if (!s["value"]) error(s, "an axis step needs 'value'");
    } else if (a == "pointer" || a == "click") {
      vec(v, 2, a);
    } else if (a == "teleport" || a == "walk") {
      if (!v.IsScalar()) error(v, a + " expects an object path");
      if (!s["to"]) error(s, "a " + a + " step needs 'to': [x, y, z]");
      else vec(s["to"], 3, "to");
      if (a == "walk" && s["speed"]) try {
          if (s["speed"].as<double>() <= 0) error(s["speed"], "speed expects units per second above 0");
        } catch (const YAML::Exception&) {
          error(s["speed"], "speed expects units per second");
        }
    } else if (a == "call") {
      if (!v.IsScalar()) error(v, "call expects an object path");
      YAML::Node op = s["op"];
      if (!op || !op.IsScalar() || op.Scalar().find('.') == std::string::npos)
        error(op ? op : s, "a call step needs 'op': \"Type.Operation\"");
      else if (const TypeInfo* t = Registry::get().find(op.Scalar().substr(0, op.Scalar().find('.'))); !t)
        error(op, "unknown component type '" + op.Scalar().substr(0, op.Scalar().find('.')) + "'");
      else if (!t->op(op.Scalar().substr(op.Scalar().find('.') + 1)))
        error(op, t->name + " has no operation '" + op.Scalar().substr(op.Scalar().find('.') + 1) + "' (operations: " + t->opNames() + ")");
    } else if (a == "expect") {
      if (!v.IsMap()) return error(v, "expect expects a map of checks");
      for (auto kv : v) {
        std::string k = kv.first.Scalar();
        if (std::find(kExpectKeys.begin(), kExpectKeys.end(), k) == kExpectKeys.end()) {
          std::string known;
          for (auto& e : kExpectKeys) known += (known.empty() ? "" : ", ") + e;
          error(kv.first, "unknown check '" + k + "' (checks: " + known + ")");
        } else if ((k == "active" || k == "exists" || k == "text" || k == "prefs" || k == "field" || k == "sounds") &&
                   !kv.second.IsMap()) {
          error(kv.second, k + " expects a map");
        } else if (k == "noPrefs" && !kv.second.IsSequence()) {
          error(kv.second, "noPrefs expects a list of keys");
        }
      }
    }
  }

  // ---- running ----------------------------------------------------------------

  ScenarioResult run() {
    ScenarioResult result;
    Content content;
    Diagnostics cd;
    if (!content.load(sc.content, cd)) {
      for (auto& d : cd) err_ << d.format() << "\n";
      result.invalid = true;
      return result;
    }
    auto startIndex = content.indexOf(sc.start);
    if (!startIndex) {
      err_ << file_ << ": error: start scene '" << sc.start << "' is not in the build manifest of " << sc.content.string() << "\n";
      result.invalid = true;
      return result;
    }
    std::vector<std::string> storeWarnings;
    Store store(opt_.prefsPath.empty() ? std::string(":memory:") : opt_.prefsPath,
                [&storeWarnings](std::string_view w) { storeWarnings.emplace_back(w); });
    if (sc.prefs)
      for (auto kv : sc.prefs) {
        nlohmann::json v = toJson(kv.second);
        const std::string key = kv.first.Scalar();
        if (v.is_number_integer()) store.SetInt(key, static_cast<int32_t>(v.get<long long>()));
        else if (v.is_number()) store.SetFloat(key, v.get<float>());
        else if (v.is_string()) store.SetString(key, v.get<std::string>());
        else if (v.is_boolean()) store.SetInt(key, v.get<bool>() ? 1 : 0);
      }
    store.commit();

    RunSettings rs;
    rs.frameTime = sc.frameTime;
    rs.fixedTime = sc.fixedTime;
    rs.platform = sc.platform;
    rs.seed = sc.seed;
    Runtime rt(content, store, rs);
    rt_ = &rt;
    std::ofstream trace;
    if (!opt_.tracePath.empty()) {
      trace.open(opt_.tracePath, std::ios::trunc);
      if (!trace) {
        err_ << opt_.tracePath << ": error: cannot write the trace file\n";
        result.invalid = true;
        return result;
      }
    }
    rt.timeline.addSink([this, &trace](const TimelineEvent& e) {
      bool failure = e.kind == "expect" && e.detail.rfind("FAIL", 0) == 0;
      if (!opt_.quiet || failure) out_ << Timeline::formatLine(e) << "\n";
      if (trace.is_open()) trace << Timeline::formatJson(e) << "\n";
      if (e.kind == "sound") sounds_.push_back(e.subject + " " + e.detail);
    });
    store.onWrite = [&rt](std::string_view key, const PrefValue& v, bool changed) {
      if (!changed || !rt.timeline.enabled()) return;
      std::string text;
      nlohmann::json j;
      if (auto* i = std::get_if<int32_t>(&v)) text = std::to_string(*i), j = *i;
      else if (auto* f = std::get_if<float>(&v)) text = formatFloat(*f), j = *f;
      else text = "\"" + std::get<std::string>(v) + "\"", j = std::get<std::string>(v);
      rt.timeline.emit("store", std::string(key), "= " + text, j);
    };
    for (auto& w : storeWarnings) rt.warn(w);

    rt.timeline.setClock(0.0, 0);
    Diagnostics sd;
    if (!rt.loadSceneNow(*startIndex, sd)) {
      for (auto& d : sd) err_ << d.format() << "\n";
      result.invalid = true;
      return result;
    }
    double last = 0.0;
    for (auto& s : sc.steps) last = std::max(last, s.at);
    const double until = opt_.until.value_or(sc.until.value_or(last + 1.0));
    size_t firstPending = 0;
    for (;;) {
      const double t = rt.time.unscaledTime + sc.frameTime;
      if (t > until + 1e-9 || rt.quitRequested()) break;
      rt.timeline.setClock(t, rt.time.frame + 1);
      for (size_t i = firstPending; i < sc.steps.size(); ++i) {
        Step& s = sc.steps[i];
        if (s.done || s.at > t + 1e-9) continue;
        s.done = true;
        runStep(s);
      }
      while (firstPending < sc.steps.size() && sc.steps[firstPending].done) ++firstPending;
      if (opt_.beforeFrame) runExtraSteps(t);
      advanceWalks();
      rt.frame();
      if (opt_.afterFrame && !opt_.afterFrame(rt)) break;
    }
    result.passed = passed_;
    result.failed = failed_;
    rt_ = nullptr;
    return result;
  }

  void runExtraSteps(double t) {
    extra_.clear();
    opt_.beforeFrame(*rt_, extra_);
    for (auto& n : extra_) {
      Step s;
      s.at = t;
      s.node = n;
      s.done = true;
      for (auto kv : n)
        if (kv.first.Scalar() != "at") {
          s.action = kv.first.Scalar();
          break;
        }
      try {
        runStep(s);
      } catch (const YAML::Exception& e) {
        err_ << "step " << s.action << ": " << e.what() << "\n";
      }
    }
  }

  void check(bool ok, const std::string& what, const std::string& failDetail) {
    if (ok) ++passed_;
    else ++failed_;
    rt_->timeline.emit("expect", "", ok ? "ok   " + what : "FAIL " + what + ": " + failDetail);
  }

  void runStep(const Step& st) {
    Runtime& rt = *rt_;
    const YAML::Node& s = st.node;
    const YAML::Node v = s[st.action];
    const std::string& a = st.action;
    auto custom = actions().find(a);
    if (custom != actions().end()) {
      custom->second.run(s, rt);
      return;
    }
    auto vec3 = [](const YAML::Node& n) { return glm::vec3(n[0].as<float>(), n[1].as<float>(), n[2].as<float>()); };
    if (a == "hold") rt.input.hold(v.Scalar());
    else if (a == "release") rt.input.release(v.Scalar());
    else if (a == "press") rt.input.press(v.Scalar());
    else if (a == "key") {
      KeyCode k{};
      parseKey(v.Scalar(), k);
      rt.input.pressKey(k);
    } else if (a == "axis") rt.input.setAxis(v.Scalar(), s["value"].as<float>());
    else if (a == "pointer") rt.input.setPointer({v[0].as<float>(), v[1].as<float>()});
    else if (a == "click") rt.input.click({v[0].as<float>(), v[1].as<float>()});
    else if (a == "teleport") {
      GameObject* o = findPath(rt, v.Scalar());
      if (!o) return check(false, "teleport " + v.Scalar(), "no object at that path");
      o->setPosition(vec3(s["to"]));
    } else if (a == "walk") {
      GameObject* o = findPath(rt, v.Scalar());
      if (!o) return check(false, "walk " + v.Scalar(), "no object at that path");
      float speed = s["speed"] ? s["speed"].as<float>() : 3.0f;
      walks_.push_back({Ref<GameObject>(o), vec3(s["to"]), speed});
    } else if (a == "call") {
      runCall(s);
    } else if (a == "expect") {
      runExpect(v);
    }
  }

  void runCall(const YAML::Node& s) {
    Runtime& rt = *rt_;
    const std::string path = s["call"].Scalar();
    const std::string opText = s["op"].Scalar();
    const std::string what = "call " + path + " " + opText;
    GameObject* o = findPath(rt, path);
    if (!o) return check(false, what, "no object at that path");
    size_t dot = opText.find('.');
    const TypeInfo* t = Registry::get().find(opText.substr(0, dot));
    Behaviour* b = t ? o->getByType(*t) : nullptr;
    if (!b) return check(false, what, "the object has no " + opText.substr(0, dot));
    std::string opName = opText.substr(dot + 1);
    YAML::Node argNode = s["arg"];
    OpArg arg;
    const OpInfo* op = nullptr;
    if (!argNode || argNode.IsNull()) {
      op = t->op(opName, ArgKind::None);
    } else {
      nlohmann::json j = toJson(argNode);
      if (j.is_string() && (op = t->op(opName, ArgKind::String))) arg.s = j.get<std::string>();
      else if (j.is_boolean() && (op = t->op(opName, ArgKind::Bool))) arg.b = j.get<bool>();
      else if (j.is_number() && (op = t->op(opName, ArgKind::Float))) arg.f = j.get<float>();
      else if (j.is_number_integer() && (op = t->op(opName, ArgKind::Int))) arg.i = j.get<int32_t>();
      else if (argNode.IsScalar() && (op = t->op(opName, ArgKind::String))) arg.s = argNode.Scalar();
      else if (j.is_string() && (op = t->op(opName, ArgKind::Object))) {
        arg.object = findPath(rt, j.get<std::string>());
        if (!arg.object) return check(false, what, "no object at " + j.get<std::string>());
      }
    }
    if (!op) return check(false, what, "no overload of " + opName + " takes that argument");
    if (rt.timeline.enabled()) rt.timeline.emit("call", path, opText + (argNode ? " " + toJson(argNode).dump() : ""));
    // A bound slider passes its value through the slider, as a drag would.
    rt.invoke(*b, *op, arg);
  }

  void runExpect(const YAML::Node& v) {
    Runtime& rt = *rt_;
    for (auto kv : v) {
      const std::string k = kv.first.Scalar();
      const YAML::Node& e = kv.second;
      if (k == "scene") {
        std::string got = rt.scene() ? rt.scene()->name() : "";
        check(got == e.Scalar(), "scene " + e.Scalar(), "the scene is " + got);
      } else if (k == "active") {
        for (auto p : e) {
          std::string path = p.first.Scalar();
          bool want = p.second.as<bool>(false);
          GameObject* o = findPath(rt, path);
          if (!o) check(false, "active " + path, "no object at that path");
          else check(o->activeInHierarchy() == want, "active " + path + " " + (want ? "true" : "false"),
                     std::string("it is ") + (o->activeInHierarchy() ? "active" : "inactive") +
                         (o->activeSelf() && !o->activeInHierarchy() ? " (a parent is inactive)" : ""));
        }
      } else if (k == "exists") {
        for (auto p : e) {
          std::string path = p.first.Scalar();
          bool want = p.second.as<bool>(false);
          bool got = findPath(rt, path) != nullptr;
          check(got == want, "exists " + path + " " + (want ? "true" : "false"), got ? "it exists" : "it does not exist");
        }
      } else if (k == "text") {
        for (auto p : e) {
          std::string path = p.first.Scalar();
          GameObject* o = findPath(rt, path);
          Text* t = o ? o->get<Text>() : nullptr;
          if (!t) check(false, "text " + path, o ? "the object has no Text" : "no object at that path");
          else check(t->text() == p.second.Scalar(), "text " + path + " \"" + p.second.Scalar() + "\"",
                     "it reads \"" + t->text() + "\"");
        }
      } else if (k == "prefs") {
        for (auto p : e) {
          std::string key = p.first.Scalar();
          nlohmann::json want = toJson(p.second);
          const auto& vals = rt.store.values();
          auto it = vals.find(key);
          std::string what = "prefs " + key + " = " + show(want);
          if (it == vals.end()) {
            check(false, what, "the key is absent");
            continue;
          }
          nlohmann::json got;
          bool typeOk = false;
          if (auto* i = std::get_if<int32_t>(&it->second)) got = *i, typeOk = want.is_number_integer();
          else if (auto* f = std::get_if<float>(&it->second)) got = *f, typeOk = want.is_number_float();
          else got = std::get<std::string>(it->second), typeOk = want.is_string();
          check(typeOk && close(got, want), what, "it holds " + show(got) + (typeOk ? "" : " (of another type)"));
        }
      } else if (k == "noPrefs") {
        for (auto p : e) {
          bool absent = !rt.store.HasKey(p.Scalar());
          check(absent, "no prefs " + p.Scalar(), "the key is present");
        }
      } else if (k == "timeScale") {
        float want = e.as<float>();
        check(std::fabs(rt.time.timeScale - want) < 1e-6f, "timeScale " + formatFloat(want), "it is " + formatFloat(rt.time.timeScale));
      } else if (k == "volume") {
        float want = e.as<float>();
        check(std::fabs(rt.listenerVolume - want) < 1e-6f, "volume " + formatFloat(want), "it is " + formatFloat(rt.listenerVolume));
      } else if (k == "field") {
        for (auto p : e) expectField(p.first.Scalar(), toJson(p.second));
      } else if (k == "log") {
        const std::string want = e.Scalar();
        bool found = false;
        for (auto& line : rt.timeline.logSince())
          if (line.find(want) != std::string::npos) found = true;
        check(found, "log \"" + want + "\"", "no such line since the previous check");
      } else if (k == "sounds") {
        // TEXT: N, the number of sounds since the previous check whose line holds TEXT.
        for (auto p : e) {
          const std::string want = p.first.Scalar();
          const int count = p.second.as<int>(-1);
          int got = 0;
          for (auto& line : sounds_)
            if (line.find(want) != std::string::npos) ++got;
          check(got == count, "sounds \"" + want + "\" " + std::to_string(count),
                std::to_string(got) + " since the previous check");
        }
      }
    }
    rt.timeline.clearLog();
    sounds_.clear();
  }

  void expectField(const std::string& target, const nlohmann::json& want) {
    Runtime& rt = *rt_;
    std::string what = "field " + target + " = " + show(want);
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) return check(false, what, "write PATH/Type.field");
    std::string path = target.substr(0, slash), rest = target.substr(slash + 1);
    size_t dot = rest.find('.');
    if (dot == std::string::npos) return check(false, what, "write PATH/Type.field");
    GameObject* o = findPath(rt, path);
    if (!o) return check(false, what, "no object at " + path);
    const TypeInfo* t = Registry::get().find(rest.substr(0, dot));
    Behaviour* b = t ? o->getByType(*t) : nullptr;
    if (!b) return check(false, what, path + " has no " + rest.substr(0, dot));
    std::string fieldPath = rest.substr(dot + 1);
    size_t sub = fieldPath.find('.');
    const FieldInfo* f = t->fields.find(fieldPath.substr(0, sub));
    if (f == nullptr && fieldPath == "enabled") return check(b->enabled() == want, what, std::string("it is ") + (b->enabled() ? "true" : "false"));
    if (!f) return check(false, what, t->name + " has no field '" + fieldPath.substr(0, sub) + "'");
    nlohmann::json got = f->json(t->self(*b));
    // Deeper parts index into lists and records: mapElements.0.active
    while (sub != std::string::npos) {
      size_t next = fieldPath.find('.', sub + 1);
      std::string part = fieldPath.substr(sub + 1, next == std::string::npos ? std::string::npos : next - sub - 1);
      if (got.is_array()) {
        size_t idx = std::strtoul(part.c_str(), nullptr, 10);
        got = idx < got.size() ? got[idx] : nlohmann::json();
      } else if (got.is_object() && got.contains(part)) {
        got = got[part];
      } else {
        got = nullptr;
      }
      sub = next;
    }
    check(close(got, want), what, "it is " + show(got));
  }

  void advanceWalks() {
    const float dt = static_cast<float>(sc.frameTime);
    for (auto it = walks_.begin(); it != walks_.end();) {
      GameObject* o = it->who.get();
      if (!o) {
        it = walks_.erase(it);
        continue;
      }
      glm::vec3 d = it->to - o->position();
      float dist = glm::length(d);
      float stepLen = std::min(dist, it->speed * dt);
      glm::vec3 delta = dist > 0 ? d / dist * stepLen : glm::vec3(0);
      CharacterMotor* m = nullptr;
      for (auto& c : o->components())
        if ((m = dynamic_cast<CharacterMotor*>(c.get()))) break;
      if (m) m->motorMove(delta);
      else o->setPosition(o->position() + delta);
      if (dist - stepLen < 1e-4f) it = walks_.erase(it);
      else ++it;
    }
  }

  Scenario sc;
  Diagnostics diags;

 private:
  struct Walk {
    Ref<GameObject> who;
    glm::vec3 to;
    float speed;
  };
  std::string file_;
  const ScenarioOptions& opt_;
  std::ostream& out_;
  std::ostream& err_;
  Runtime* rt_ = nullptr;
  int passed_ = 0, failed_ = 0;
  std::vector<std::string> sounds_;  // "subject detail" of sound events since the previous check
  std::vector<Walk> walks_;
  std::vector<YAML::Node> extra_;  // steps added by the loop's owner this frame
};

}  // namespace

void registerScenarioAction(std::string name, ScenarioAction action) { actions()[std::move(name)] = std::move(action); }

GameObject* findPath(Runtime& rt, std::string_view path) {
  Scene* s = rt.scene();
  return s ? s->find(path) : nullptr;
}

ScenarioResult runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out,
                           std::ostream& err) {
  Runner r(file, options, out, err);
  if (!r.parse(file)) {
    for (auto& d : r.diags) err << d.format() << "\n";
    ScenarioResult res;
    res.invalid = true;
    return res;
  }
  ScenarioResult res = r.run();
  if (!res.invalid) out << res.passed << " passed, " << res.failed << " failed\n";
  return res;
}

void checkScenario(const std::filesystem::path& file, Diagnostics& diags) {
  ScenarioOptions opt;
  std::ostream* none = nullptr;
  (void)none;
  std::ofstream sink;
  Runner r(file, opt, sink, sink);
  r.parse(file);
  for (auto& d : r.diags) diags.push_back(d);
}

}  // namespace dread
