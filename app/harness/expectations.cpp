// The expectations of the `expect` step that read the scene, the store and the
// services: scene, active, exists, text, prefs, noPrefs, timeScale, volume,
// field, log, sounds.
#include <charconv>
#include "host/core/codec.hpp"
#include <cmath>
#include <string>

#include "app/harness/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/store.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

using Check = std::function<void(const YAML::Node&, const StepError&)>;

// A map of object paths (or keys) to values that each `read` accepts.
template <class Read>
Check mapOf(const char* kind, Read read) {
  // The closure keeps `kind` as a bare pointer, so callers must pass a string that outlives it,
  // such as a literal. Only the values go to `read`; the keys are not checked here.
  return [kind, read](const YAML::Node& v, const StepError& e) {
    if (!values::map(v, kind, e)) return;
    for (auto kv : v) read(kv.second, e);
  };
}

void scene(const YAML::Node& v, ExpectContext& ctx) {
  Runtime& rt = ctx.runtime();
  const std::string want = v.Scalar();
  // With no scene loaded the name counts as empty, so the verdict fails instead of a null scene
  // being read.
  const std::string got = rt.scene() ? rt.scene()->name() : "";
  ctx.observed(got);
  ctx.verdict(got == want, "scene " + want, "the scene is " + got);
}

void active(const YAML::Node& v, ExpectContext& ctx) {
  for (auto p : v) {
    const std::string path = p.first.Scalar();
    const bool want = values::boolean(p.second, "active", values::inRun(ctx));
    GameObject* o = ctx.find(path);
    // A missing object fails even when `false` is wanted: inactive and absent are different
    // results, and `exists` is the one that tests absence.
    if (!o) ctx.verdict(false, "active " + path, "no object at that path");
    else {
      ctx.observed(o->activeInHierarchy());
      // The wanted value is compared with the state in the hierarchy, not the object's own flag.
      // An object that is itself on under a parent that is off counts as inactive, and the message
      // then points to the parent.
      ctx.verdict(o->activeInHierarchy() == want, "active " + path + " " + (want ? "true" : "false"),
                  std::string("it is ") + (o->activeInHierarchy() ? "active" : "inactive") +
                      (o->activeSelf() && !o->activeInHierarchy() ? " (a parent is inactive)" : ""));
    }
  }
}

void exists(const YAML::Node& v, ExpectContext& ctx) {
  for (auto p : v) {
    const std::string path = p.first.Scalar();
    const bool want = values::boolean(p.second, "exists", values::inRun(ctx));
    // Here a null result is an answer and not a failure, so `false` passes when nothing is found.
    const bool got = ctx.find(path) != nullptr;
    ctx.observed(got);
    ctx.verdict(got == want, "exists " + path + " " + (want ? "true" : "false"), got ? "it exists" : "it does not exist");
  }
}

void text(const YAML::Node& v, ExpectContext& ctx) {
  for (auto p : v) {
    const std::string path = p.first.Scalar();
    const std::string want = values::text(p.second, "text", values::inRun(ctx));
    GameObject* o = ctx.find(path);
    // A missing object and an object without a Text both leave `t` null; the message tells them
    // apart.
    Text* t = o ? o->get<Text>() : nullptr;
    if (!t) ctx.verdict(false, "text " + path, o ? "the object has no Text" : "no object at that path");
    else {
      ctx.observed(t->text());
      ctx.verdict(t->text() == want, "text " + path + " \"" + want + "\"", "it reads \"" + t->text() + "\"");
    }
  }
}

// Keeps the stored kind in the JSON: an int32_t becomes an integer, a float a floating number. The
// last line takes whatever is left to be a string, so a further alternative in PrefValue would
// make std::get throw.
nlohmann::json stored(const PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::get<std::string>(v);
}

void prefs(const YAML::Node& v, ExpectContext& ctx) {
  Runtime& rt = ctx.runtime();
  for (auto p : v) {
    const std::string key = p.first.Scalar();
    const nlohmann::json want = values::value(p.second, "prefs", values::inRun(ctx));
    const std::string what = "prefs " + key + " = " + values::show(want);
    const auto& vals = rt.store.values();
    auto it = vals.find(key);
    // An absent key fails its own entry only; the remaining keys are still judged.
    if (it == vals.end()) {
      ctx.verdict(false, what, "the key is absent");
      continue;
    }
    const nlohmann::json got = stored(it->second);
    // The kind must agree as well as the value. A stored float 3 against a wanted integer 3 fails
    // although the numbers are equal, and the message then adds that it is of another type.
    const bool typeOk = std::holds_alternative<int32_t>(it->second) ? want.is_number_integer()
                        : std::holds_alternative<float>(it->second) ? want.is_number_float()
                                                                     : want.is_string();
    ctx.observed(got);
    ctx.verdict(typeOk && values::matches(got, want), what,
                "it holds " + values::show(got) + (typeOk ? "" : " (of another type)"));
  }
}

void noPrefs(const YAML::Node& v, ExpectContext& ctx) {
  for (auto p : v) {
    const std::string key = p.Scalar();
    ctx.verdict(!ctx.runtime().store.HasKey(key), "no prefs " + key, "the key is present");
  }
}

// Unlike the map expectations this one takes a list, because an absent key has no value to
// compare.
void checkNoPrefs(const YAML::Node& v, const StepError& e) {
  if (!v.IsSequence()) return e(v, "noPrefs expects a list of keys");
  for (auto k : v) values::text(k, "noPrefs", e);
}

void timeScale(const YAML::Node& v, ExpectContext& ctx) {
  const float want = values::floatValue(v, "timeScale", values::inRun(ctx));
  const float got = ctx.runtime().time.timeScale;
  ctx.observed(got);
  // The tolerance is absolute. It absorbs rounding around values such as 1, but from 16 up
  // neighbouring floats are further apart than 1e-6, so there the two must be equal.
  ctx.verdict(std::fabs(got - want) < 1e-6f, "timeScale " + formatFloat(want), "it is " + formatFloat(got));
}

void volume(const YAML::Node& v, ExpectContext& ctx) {
  const float want = values::floatValue(v, "volume", values::inRun(ctx));
  const float got = ctx.runtime().listenerVolume();
  ctx.observed(got);
  // Same absolute tolerance as timeScale.
  ctx.verdict(std::fabs(got - want) < 1e-6f, "volume " + formatFloat(want), "it is " + formatFloat(got));
}

// "PATH/Type.field.0.part": the field's value through its codec, indexed deeper.
void field(const std::string& target, const nlohmann::json& want, ExpectContext& ctx) {
  const std::string what = "field " + target + " = " + values::show(want);
  // Splitting at the last slash leaves the others in the path. "Room/Door/Lock.state.0" gives path
  // "Room/Door" and rest "Lock.state.0", hence type "Lock" and field path "state.0".
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ctx.verdict(false, what, "write PATH/Type.field");
  const std::string path = target.substr(0, slash), rest = target.substr(slash + 1);
  const size_t dot = rest.find('.');
  if (dot == std::string::npos) return ctx.verdict(false, what, "write PATH/Type.field");
  GameObject* o = ctx.find(path);
  if (!o) return ctx.verdict(false, what, "no object at " + path);
  const TypeInfo* t = Registry::get().find(rest.substr(0, dot));
  // An unknown type and a type the object lacks both leave `b` null and share one message.
  Behaviour* b = t ? o->getByType(*t) : nullptr;
  if (!b) return ctx.verdict(false, what, path + " has no " + rest.substr(0, dot));
  const std::string fieldPath = rest.substr(dot + 1);
  size_t sub = fieldPath.find('.');
  // With no further dot `sub` is npos, and substr then yields the whole field path.
  const FieldInfo* f = t->fields.find(fieldPath.substr(0, sub));
  // `enabled` belongs to the behaviour and not to the type's field table. The table is asked
  // first, so a declared field of that name wins.
  if (f == nullptr && fieldPath == "enabled")
    return ctx.verdict(b->enabled() == want, what, std::string("it is ") + (b->enabled() ? "true" : "false"));
  if (!f) return ctx.verdict(false, what, t->name + " has no field '" + fieldPath.substr(0, sub) + "'");
  nlohmann::json got = fieldJson(*f, t->self(*b));
  // Each turn takes the part between two dots and steps into it. For "spots.1.x" `sub` is 5 and
  // `next` is 7, giving "1"; then `sub` is 7 and `next` is npos, giving "x", and the loop ends.
  while (sub != std::string::npos) {
    const size_t next = fieldPath.find('.', sub + 1);
    const std::string part = fieldPath.substr(sub + 1, next == std::string::npos ? std::string::npos : next - sub - 1);
    if (got.is_array()) {
      const size_t idx = std::strtoul(part.c_str(), nullptr, 10);
      // An index past the end gives null. Null is neither array nor object, so it stays null
      // through the remaining parts, and the final comparison decides.
      got = idx < got.size() ? got[idx] : nlohmann::json();
    } else if (got.is_object() && got.contains(part)) {
      // The json assignment takes its argument by value, so the child is copied before it replaces
      // the parent that holds it.
      got = got[part];
    } else {
      got = nullptr;
    }
    sub = next;
  }
  ctx.observed(got);
  ctx.verdict(values::matches(got, want), what, "it is " + values::show(got));
}

void fields(const YAML::Node& v, ExpectContext& ctx) {
  for (auto p : v) field(p.first.Scalar(), values::value(p.second, "field", values::inRun(ctx)), ctx);
}

// A line of the game's log since the previous check.
bool logged(const ExpectContext& ctx, const std::string& want) {
  // Only events without a subject count, and `want` may be found anywhere in the line, with case
  // respected.
  for (auto& e : ctx.events())
    if ((e.kind == "log" || e.kind == "warning") && e.subject.empty() && e.detail.find(want) != std::string::npos)
      return true;
  return false;
}

void log(const YAML::Node& v, ExpectContext& ctx) {
  const std::string want = values::text(v, "log", values::inRun(ctx));
  ctx.verdict(logged(ctx, want), "log \"" + want + "\"", "no such line since the previous check");
}

// ---- sounds: "[SOURCE] [ACTION] [CLIP] [volume V] [pitch V] [spatialBlend V] [distance A..B]" ----

struct SoundPattern {
  std::string source;                 // an object path (or its last parts), or empty
  std::optional<glm::vec3> position;  // "[x, y, z]" for a sound played at a point
  // Compared whole with the event's action, so "plays" does not match an event whose action is
  // "plays once".
  std::string action;                 // "plays", "plays once", "plays at", "stops", or empty
  std::string clip;                   // or empty
  // Set only when the text is a single word with no action and no position; the other members are
  // then empty.
  std::string word;                   // a word alone: the clip or the source
  // The names are the keys looked up in the event's data, which is why a distance is stored as two
  // entries.
  std::vector<std::pair<std::string, double>> numbers;  // volume, pitch, spatialBlend, minDistance, maxDistance
};

// Splits on spaces alone. Runs of spaces yield no empty words, and the `j > i` test drops what
// trailing spaces would leave.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole string must be a finite number: "1.5x" fails because characters are left over, an
// empty string because nothing is parsed, and "inf" because of isfinite.
bool toNumber(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Empty when the text is not a pattern.
std::optional<SoundPattern> parseSound(std::string text, std::string& why) {
  SoundPattern p;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    double xyz[3];
    // Without a closing bracket `inner` is empty and the count of three below fails, so the
    // function returns before `close + 1` is used.
    std::string inner = close == std::string::npos ? "" : text.substr(1, close - 1);
    // Commas become spaces, so "[1,2,3]" and "[1, 2, 3]" split into the same three parts.
    for (auto& c : inner)
      if (c == ',') c = ' ';
    auto parts = words(inner);
    if (parts.size() != 3 || !toNumber(parts[0], xyz[0]) || !toNumber(parts[1], xyz[1]) || !toNumber(parts[2], xyz[2])) {
      why = "a position is [x, y, z]";
      return std::nullopt;
    }
    p.position = glm::vec3(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
    text = text.substr(close + 1);
  }
  auto w = words(text);
  size_t i = 0;
  // The action and the words around it.
  size_t act = w.size();
  for (size_t k = 0; k < w.size(); ++k)
    if (w[k] == "plays" || w[k] == "stops") {
      act = k;
      break;
    }
  // No action word: one word alone may be a clip or a source. A position alone is accepted too,
  // and an empty text gives a pattern with no conditions, which matches each sound event whose
  // data is an object.
  if (act == w.size()) {
    if (w.size() == 1 && !p.position) p.word = w[0];
    else if (!w.empty()) {
      why = "write [SOURCE] plays|plays once|plays at|stops [CLIP] [volume V]..., or a clip name alone";
      return std::nullopt;
    }
    return p;
  }
  // A position takes the place of a source, so the two cannot be given together. "A B plays" is
  // refused as well, since there the action is at index 2.
  if (act > 1 || (act == 1 && p.position)) {
    why = "one source before the action";
    return std::nullopt;
  }
  if (act == 1) p.source = w[0];
  p.action = w[act];
  i = act + 1;
  // For "plays once Click" the action becomes "plays once" and `i` moves on to "Click", which is
  // then read as the clip.
  if (p.action == "plays" && i < w.size() && (w[i] == "once" || w[i] == "at")) p.action += " " + w[i++];
  const char* keys[] = {"volume", "pitch", "spatialBlend", "distance"};
  auto isKey = [&](const std::string& s) { return std::find(std::begin(keys), std::end(keys), s) != std::end(keys); };
  // The clip is optional: when the next word is one of the keys, it starts the numbers instead.
  if (i < w.size() && !isKey(w[i])) p.clip = w[i++];
  while (i < w.size()) {
    // The second test guarantees that `w[i + 1]` exists before it is read as the value.
    if (!isKey(w[i]) || i + 1 >= w.size()) {
      why = "after the clip come volume, pitch, spatialBlend or distance, each with a value";
      return std::nullopt;
    }
    const std::string key = w[i], val = w[i + 1];
    i += 2;
    double a = 0, b = 0;
    // "distance 1..20" is cut at the two dots into "1" and "20" and stored as minDistance 1 and
    // maxDistance 20. The order of the two is not checked.
    if (key == "distance") {
      const size_t dots = val.find("..");
      if (dots == std::string::npos || !toNumber(val.substr(0, dots), a) || !toNumber(val.substr(dots + 2), b)) {
        why = "distance is MIN..MAX";
        return std::nullopt;
      }
      p.numbers.emplace_back("minDistance", a);
      p.numbers.emplace_back("maxDistance", b);
    } else if (toNumber(val, a)) {
      p.numbers.emplace_back(key, a);
    } else {
      why = key + " expects a number";
      return std::nullopt;
    }
  }
  return p;
}

// A source named by its path, or by the last parts of it.
bool sameSource(const std::string& subject, const std::string& want) {
  if (subject == want) return true;
  // The tail must start right after a slash. For "Room/Door", "Door" matches because the character
  // before it is '/', while "oor" does not because it is preceded by 'D'. The strict size test
  // also keeps the index from going below zero.
  return subject.size() > want.size() && subject.compare(subject.size() - want.size(), want.size(), want) == 0 &&
         subject[subject.size() - want.size() - 1] == '/';
}

bool soundMatches(const SoundPattern& p, const TimelineEvent& e) {
  const nlohmann::json& d = e.data;
  if (!d.is_object()) return false;
  const std::string clip = d.contains("clip") && d["clip"].is_string() ? d["clip"].get<std::string>() : "";
  // A lone word is settled here, by clip or by source; the tests below have nothing to add for it.
  if (!p.word.empty()) return clip == p.word || sameSource(e.subject, p.word);
  if (!p.action.empty() && d.value("action", "") != p.action) return false;
  if (!p.clip.empty() && clip != p.clip) return false;
  if (!p.source.empty() && !sameSource(e.subject, p.source)) return false;
  if (p.position) {
    // A pattern with a position matches only events that carry one.
    if (!d.contains("position")) return false;
    if (!values::matches(d["position"], {p.position->x, p.position->y, p.position->z})) return false;
  }
  // A number the event does not record counts as a mismatch, not as a value to ignore.
  for (auto& [key, v] : p.numbers)
    if (!d.contains(key) || !values::matches(d[key], v)) return false;
  return true;
}

void checkSounds(const YAML::Node& v, const StepError& e) {
  if (!values::map(v, "sounds", e)) return;
  for (auto kv : v) {
    std::string why;
    // Parsing here and throwing the pattern away reports a malformed text before the step runs;
    // sounds() parses the same text again.
    if (!parseSound(kv.first.Scalar(), why)) e(kv.first, "sounds: " + why);
    // The upper bound keeps the count within an int, which sounds() casts it to.
    values::number(kv.second, "sounds (a count)", e, 0, 1e9);
  }
}

void sounds(const YAML::Node& v, ExpectContext& ctx) {
  for (auto kv : v) {
    const std::string text = kv.first.Scalar();
    std::string why;
    const auto pattern = parseSound(text, why);
    const int count = static_cast<int>(values::number(kv.second, "sounds", values::inRun(ctx), 0, 1e9));
    int got = 0;
    for (auto& e : ctx.events())
      if (e.kind == "sound" && pattern && soundMatches(*pattern, e)) ++got;
    // The count must be exact, so a count of 0 states that no such sound occurred since the
    // previous check.
    ctx.verdict(got == count, "sounds \"" + text + "\" " + std::to_string(count),
                std::to_string(got) + " since the previous check");
  }
}

// ---- what `dread check` looks up in the scene -------------------------------------------

PathLister keysArePaths(const char* component, bool onlyWhenTrue = false) {
  // The lister holds `component` as a bare pointer, so it too needs a literal or something that
  // lives as long.
  return [component, onlyWhenTrue](const YAML::Node& v, std::vector<PathUse>& out) {
    if (!v.IsMap()) return;
    for (auto kv : v) {
      if (!kv.first.IsScalar()) continue;
      // An object expected absent need not be in the scene.
      bool want = true;
      // For {A: true, B: false} only A is listed. A value that does not decode as a boolean is
      // skipped too; the expectation's check reports that.
      if (onlyWhenTrue && (!YAML::convert<bool>::decode(kv.second, want) || !want)) continue;
      out.push_back({kv.first, kv.first.Scalar(), component});
    }
  };
}

// "PATH/Type.field[.part...]" split, or false.
bool splitField(const std::string& target, std::string& path, std::string& type, std::string& fieldPath) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return false;
  // Searching from the slash leaves dots in object names alone: "Crate.1/Lock.state" splits into
  // "Crate.1", "Lock" and "state".
  const size_t dot = target.find('.', slash);
  if (dot == std::string::npos) return false;
  path = target.substr(0, slash);
  type = target.substr(slash + 1, dot - slash - 1);
  fieldPath = target.substr(dot + 1);
  // An empty part counts as a failed split, so both callers can use the three outputs as they are
  // once this returns true.
  return !path.empty() && !type.empty() && !fieldPath.empty();
}

void checkFields(const YAML::Node& v, const StepError& e) {
  if (!values::map(v, "field", e)) return;
  for (auto kv : v) {
    values::value(kv.second, "the expected value", e);
    std::string path, type, fieldPath;
    if (!splitField(kv.first.Scalar(), path, type, fieldPath)) {
      e(kv.first, "field expects \"PATH/Type.field\", got '" + kv.first.Scalar() + "'");
      continue;
    }
    const TypeInfo* t = Registry::get().find(type);
    // Only the first part is checked against the type. The deeper parts depend on the value the
    // field holds, so field() resolves them during the run.
    const std::string first = fieldPath.substr(0, fieldPath.find('.'));
    if (!t) e(kv.first, unknownName("component type", type, Registry::get().names()));
    else if (!t->fields.find(first) && first != "enabled")
      e(kv.first, t->name + " has no field '" + first + "' (fields: " + t->fields.names() + ")" +
                      didYouMean(first, t->fields.allNames()));
  }
}

void fieldPaths(const YAML::Node& v, std::vector<PathUse>& out) {
  if (!v.IsMap()) return;
  for (auto kv : v) {
    std::string path, type, fieldPath;
    // Listing the type with the path lets the lookup also ask whether the object has that
    // component.
    if (kv.first.IsScalar() && splitField(kv.first.Scalar(), path, type, fieldPath)) out.push_back({kv.first, path, type});
  }
}

[[maybe_unused]] const bool kExpectations = [] {
  auto isText = [](const YAML::Node& n, const StepError& e) { values::text(n, "the expected value", e); };
  auto isBool = [](const YAML::Node& n, const StepError& e) { values::boolean(n, "the expected value", e); };
  auto isValue = [](const YAML::Node& n, const StepError& e) { values::value(n, "the expected value", e); };
  auto isNumber = [](const YAML::Node& n, const StepError& e) { values::floatValue(n, "the expected value", e); };
  registerExpectation("scene", {isText, scene});
  // Paths expected to be inactive are listed as well, since active() fails on a missing object
  // whatever value is wanted.
  registerExpectation("active", {mapOf("active", isBool), active, keysArePaths("")});
  // `true` leaves out the paths expected to be absent.
  registerExpectation("exists", {mapOf("exists", isBool), exists, keysArePaths("", true)});
  registerExpectation("text", {mapOf("text", isText), text, keysArePaths("Text")});
  registerExpectation("prefs", {mapOf("prefs", isValue), prefs});
  registerExpectation("noPrefs", {checkNoPrefs, noPrefs});
  registerExpectation("timeScale", {isNumber, timeScale});
  registerExpectation("volume", {isNumber, volume});
  registerExpectation("field", {checkFields, fields, fieldPaths});
  registerExpectation("log", {isText, log});
  registerExpectation("sounds", {checkSounds, sounds});
  return true;
}();

}  // namespace

}  // namespace dread
