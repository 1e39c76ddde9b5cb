// The expectations of the `expect` step that read the scene, the store and the
// services: scene, active, exists, text, prefs, noPrefs, timeScale, volume,
// field, log, sounds.
#include <charconv>
#include "host/core/codec.hpp"
#include <cmath>
#include <string>

#include "playtest/steps.hpp"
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

// Compares what a playtest expects with the live scene, stored preferences, runtime values and
// timeline events. Each expectation pairs a reader, which turns yaml into typed values and reports
// mistakes through StepError, with a judge, which gives its result through ctx.verdict and in many
// cases passes the value it found to ctx.observed. Some also have a path lister, so that object
// paths can be checked without a run. The `log` and `sounds` judges work on ctx.events(), the
// events since the previous check, rather than on current state. The table at the end ties these
// parts to their yaml keys during static initialisation.
bool isBool(const yaml::Node& n, const StepError& e) { return values::boolean(n, "the expected value", e); }
std::string isText(const yaml::Node& n, const StepError& e) { return values::text(n, "the expected value", e); }
nlohmann::json isValue(const yaml::Node& n, const StepError& e) { return values::value(n, "the expected value", e); }
float isNumber(const yaml::Node& n, const StepError& e) { return values::floatValue(n, "the expected value", e); }

// With no scene loaded the name compared is empty, so expecting a named scene fails normally
// instead of reading through a null pointer.
void scene(const std::string& want, ExpectContext& ctx) {
  Runtime& rt = ctx.runtime();
  const std::string got = rt.scene() ? rt.scene()->name() : "";
  ctx.observed(got);
  ctx.verdict(got == want, "scene " + want, "the scene is " + got);
}

// A missing object fails whether true or false is wanted: `false` means present but inactive, and
// absence is the business of `exists`. The state judged includes the parents, so an object whose
// own flag is on still counts as inactive under an inactive parent.
void active(const Entries<bool>& v, ExpectContext& ctx) {
  for (auto& [path, want] : v) {
    GameObject* o = ctx.find(path);
    if (!o) ctx.verdict(false, "active " + path, "no object at that path");
    else {
      ctx.observed(o->activeInHierarchy());
      ctx.verdict(o->activeInHierarchy() == want, "active " + path + " " + (want ? "true" : "false"),
                  std::string("it is ") + (o->activeInHierarchy() ? "active" : "inactive") +
                      (o->activeSelf() && !o->activeInHierarchy() ? " (a parent is inactive)" : ""));
    }
  }
}

void exists(const Entries<bool>& v, ExpectContext& ctx) {
  for (auto& [path, want] : v) {
    const bool got = ctx.find(path) != nullptr;
    ctx.observed(got);
    ctx.verdict(got == want, "exists " + path + " " + (want ? "true" : "false"), got ? "it exists" : "it does not exist");
  }
}

void text(const Entries<std::string>& v, ExpectContext& ctx) {
  for (auto& [path, want] : v) {
    GameObject* o = ctx.find(path);
    // Null covers both a missing object and an object without the component; the message below
    // tells them apart by testing `o` again.
    Text* t = o ? o->get<Text>() : nullptr;
    if (!t) ctx.verdict(false, "text " + path, o ? "the object has no Text" : "no object at that path");
    else {
      ctx.observed(t->text());
      ctx.verdict(t->text() == want, "text " + path + " \"" + want + "\"", "it reads \"" + t->text() + "\"");
    }
  }
}

// Tries int, then float; std::get on the last line throws if the variant holds anything but a
// string, so a new alternative in PrefValue needs a branch here.
nlohmann::json stored(const PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::get<std::string>(v);
}

void prefs(const Entries<nlohmann::json>& v, ExpectContext& ctx) {
  Runtime& rt = ctx.runtime();
  for (auto& [key, want] : v) {
    const std::string what = "prefs " + key + " = " + values::show(want);
    const auto& vals = rt.store.values();
    auto it = vals.find(key);
    if (it == vals.end()) {
      ctx.verdict(false, what, "the key is absent");
      continue;
    }
    const nlohmann::json got = stored(it->second);
    // The stored type must agree as well as the value. A stored int 1 does not meet an expected
    // 1.0, because JSON keeps that as a float, and the message then adds that the type differs.
    const bool typeOk = std::holds_alternative<int32_t>(it->second) ? want.is_number_integer()
                        : std::holds_alternative<float>(it->second) ? want.is_number_float()
                                                                     : want.is_string();
    ctx.observed(got);
    ctx.verdict(typeOk && values::matches(got, want), what,
                "it holds " + values::show(got) + (typeOk ? "" : " (of another type)"));
  }
}

// Gives one verdict per key, so one present key does not hide the result for the others.
void noPrefs(const std::vector<std::string>& keys, ExpectContext& ctx) {
  for (auto& key : keys) ctx.verdict(!ctx.runtime().store.HasKey(key), "no prefs " + key, "the key is present");
}

std::vector<std::string> readNoPrefs(const yaml::Node& v, const StepError& e) {
  std::vector<std::string> keys;
  // The comma operator reports the error first and then returns the still empty list.
  if (!v.IsSequence()) return e(v, "noPrefs expects a list of keys"), keys;
  for (auto k : v) keys.push_back(values::text(k, "noPrefs", e));
  return keys;
}

void timeScale(float want, ExpectContext& ctx) {
  const float got = ctx.runtime().time.timeScale;
  ctx.observed(got);
  // Differences below 1e-6 count as equal: 0.5000005 meets an expected 0.5, while 0.50001 does
  // not.
  ctx.verdict(std::fabs(got - want) < 1e-6f, "timeScale " + formatFloat(want), "it is " + formatFloat(got));
}

void volume(float want, ExpectContext& ctx) {
  const float got = ctx.runtime().listenerVolume();
  ctx.observed(got);
  // Same tolerance as timeScale, so float rounding does not fail the check.
  ctx.verdict(std::fabs(got - want) < 1e-6f, "volume " + formatFloat(want), "it is " + formatFloat(got));
}

// "PATH/Type.field.0.part": the field's value through its codec, indexed deeper.
void field(const std::string& target, const nlohmann::json& want, ExpectContext& ctx) {
  const std::string what = "field " + target + " = " + values::show(want);
  // Splitting at the last slash lets the object path contain slashes itself: "A/B/Type.pos.0"
  // gives the path "A/B" and the rest "Type.pos.0", whose first dot ends the type name.
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ctx.verdict(false, what, "write PATH/Type.field");
  const std::string path = target.substr(0, slash), rest = target.substr(slash + 1);
  const size_t dot = rest.find('.');
  if (dot == std::string::npos) return ctx.verdict(false, what, "write PATH/Type.field");
  GameObject* o = ctx.find(path);
  if (!o) return ctx.verdict(false, what, "no object at " + path);
  const TypeInfo* t = Registry::get().find(rest.substr(0, dot));
  // Stays null for an unknown type as well as for an object lacking it. Past the next check a
  // non-null `b` therefore also proves `t` non-null, which the later uses of `t` rely on.
  Behaviour* b = t ? o->getByType(*t) : nullptr;
  if (!b) return ctx.verdict(false, what, path + " has no " + rest.substr(0, dot));
  const std::string fieldPath = rest.substr(dot + 1);
  size_t sub = fieldPath.find('.');
  // With no further dot `sub` is npos and substr returns the whole text; for "pos.0" it is 3 and
  // the field sought is "pos".
  const FieldInfo* f = t->fields.find(fieldPath.substr(0, sub));
  // `enabled` is state of the behaviour itself, so it is answered here when the type has no field
  // of that name; a field called "enabled" would take precedence.
  if (f == nullptr && fieldPath == "enabled")
    return ctx.verdict(b->enabled() == want, what, std::string("it is ") + (b->enabled() ? "true" : "false"));
  if (!f) return ctx.verdict(false, what, t->name + " has no field '" + fieldPath.substr(0, sub) + "'");
  nlohmann::json got = fieldJson(*f, t->self(*b));
  // Each pass goes one part deeper, with `sub` at the dot before that part. For "pos.0" and the
  // value [1, 2, 3], the part is "0", `got` becomes 1, and `next` being npos ends the loop.
  while (sub != std::string::npos) {
    const size_t next = fieldPath.find('.', sub + 1);
    const std::string part = fieldPath.substr(sub + 1, next == std::string::npos ? std::string::npos : next - sub - 1);
    if (got.is_array()) {
      const size_t idx = std::strtoul(part.c_str(), nullptr, 10);
      // An index past the end yields null, so the check compares against null instead of reading
      // outside the array.
      got = idx < got.size() ? got[idx] : nlohmann::json();
    } else if (got.is_object() && got.contains(part)) {
      // Replacing a value with its own child works because json's assignment takes its argument by
      // value, copying the child before the parent is released.
      got = got[part];
    } else {
      got = nullptr;
    }
    sub = next;
  }
  ctx.observed(got);
  ctx.verdict(values::matches(got, want), what, "it is " + values::show(got));
}

void fields(const Entries<nlohmann::json>& v, ExpectContext& ctx) {
  for (auto& [target, want] : v) field(target, want, ctx);
}

// A line of the game's log since the previous check.
bool logged(const ExpectContext& ctx, const std::string& want) {
  // The wanted text may be any part of the line, and warnings count as well as logs. Events with a
  // subject are passed over.
  for (auto& e : ctx.events())
    if ((e.kind == "log" || e.kind == "warning") && e.subject.empty() && e.detail.find(want) != std::string::npos)
      return true;
  return false;
}

void log(const std::string& want, ExpectContext& ctx) {
  ctx.verdict(logged(ctx, want), "log \"" + want + "\"", "no such line since the previous check");
}

// ---- sounds: "[SOURCE] [ACTION] [CLIP] [volume V] [pitch V] [spatialBlend V] [distance A..B]" ----

struct SoundPattern {
  std::string source;                 // an object path (or its last parts), or empty
  std::optional<glm::vec3> position;  // "[x, y, z]" for a sound played at a point
  std::string action;                 // "plays", "plays once", "plays at", "stops", or empty
  std::string clip;                   // or empty
  // Set only for a single word with no action and no position; soundMatches then looks at nothing
  // else in the pattern.
  std::string word;                   // a word alone: the clip or the source
  // Names are those looked up in the event's data, so one `distance` in the text becomes two
  // entries here.
  std::vector<std::pair<std::string, double>> numbers;  // volume, pitch, spatialBlend, minDistance, maxDistance
};

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    // Trailing spaces leave j equal to i; the test keeps them from adding an empty word.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole string must be consumed, so "1.5x" is refused, and isfinite turns away "inf" and
// "nan", which from_chars accepts.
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
    // Without a closing bracket `inner` stays empty, gives no parts and is refused below, so the
    // later substr past `close` runs only when a bracket was found.
    std::string inner = close == std::string::npos ? "" : text.substr(1, close - 1);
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
  // The first action word decides; a later "plays" or "stops" is treated as an ordinary word, such
  // as a clip name.
  for (size_t k = 0; k < w.size(); ++k)
    if (w[k] == "plays" || w[k] == "stops") {
      act = k;
      break;
    }
  if (act == w.size()) {
    // A lone word may be a clip or a source, which is left open until matching. After a position a
    // lone word is refused, and a position without words is a complete pattern.
    if (w.size() == 1 && !p.position) p.word = w[0];
    else if (!w.empty()) {
      why = "write [SOURCE] plays|plays once|plays at|stops [CLIP] [volume V]..., or a clip name alone";
      return std::nullopt;
    }
    return p;
  }
  // At most one word may precede the action, and none after a position, since the position already
  // says where the sound is.
  if (act > 1 || (act == 1 && p.position)) {
    why = "one source before the action";
    return std::nullopt;
  }
  if (act == 1) p.source = w[0];
  p.action = w[act];
  i = act + 1;
  // Joined with a space because soundMatches compares the action as one string. "plays once creak
  // volume 0.5" gives the action "plays once", then the clip "creak", then the pair volume 0.5.
  if (p.action == "plays" && i < w.size() && (w[i] == "once" || w[i] == "at")) p.action += " " + w[i++];
  const char* keys[] = {"volume", "pitch", "spatialBlend", "distance"};
  auto isKey = [&](const std::string& s) { return std::find(std::begin(keys), std::end(keys), s) != std::end(keys); };
  // A keyword directly after the action means no clip was named.
  if (i < w.size() && !isKey(w[i])) p.clip = w[i++];
  while (i < w.size()) {
    // The length test ensures w[i + 1] exists before it is read, so a trailing "volume" without a
    // number is refused.
    if (!isKey(w[i]) || i + 1 >= w.size()) {
      why = "after the clip come volume, pitch, spatialBlend or distance, each with a value";
      return std::nullopt;
    }
    const std::string key = w[i], val = w[i + 1];
    i += 2;
    double a = 0, b = 0;
    if (key == "distance") {
      // "1.5..20" splits at index 3 into 1.5 and 20; the single dot of a decimal is not mistaken
      // for the separator.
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
  // The strict size test keeps the index of the preceding character valid, and that character must
  // be a slash. "Level/Door/Hinge" matches "Door/Hinge", but "Level/BackDoor" does not match
  // "Door".
  return subject.size() > want.size() && subject.compare(subject.size() - want.size(), want.size(), want) == 0 &&
         subject[subject.size() - want.size() - 1] == '/';
}

// Parts left out of the pattern are not compared, so a shorter pattern accepts more events; every
// part given must agree.
bool soundMatches(const SoundPattern& p, const TimelineEvent& e) {
  const nlohmann::json& d = e.data;
  if (!d.is_object()) return false;
  const std::string clip = d.contains("clip") && d["clip"].is_string() ? d["clip"].get<std::string>() : "";
  if (!p.word.empty()) return clip == p.word || sameSource(e.subject, p.word);
  // Compared in full, so "plays" does not accept an event whose action is "plays once".
  if (!p.action.empty() && d.value("action", "") != p.action) return false;
  if (!p.clip.empty() && clip != p.clip) return false;
  if (!p.source.empty() && !sameSource(e.subject, p.source)) return false;
  if (p.position) {
    if (!d.contains("position")) return false;
    if (!values::matches(d["position"], {p.position->x, p.position->y, p.position->z})) return false;
  }
  // A number the event does not carry fails the match rather than being ignored.
  for (auto& [key, v] : p.numbers)
    if (!d.contains(key) || !values::matches(d[key], v)) return false;
  return true;
}

struct SoundCount {
  std::string text;
  // Empty when the text did not parse; sounds() then counts no events for this entry.
  std::optional<SoundPattern> pattern;
  int count = 0;
};

std::vector<SoundCount> readSounds(const yaml::Node& v, const StepError& e) {
  std::vector<SoundCount> out;
  if (!values::map(v, "sounds", e)) return out;
  for (auto kv : v) {
    SoundCount c;
    c.text = kv.first.Scalar();
    std::string why;
    // The assignment stores the result and tests it in one step; `why` is filled when parsing
    // fails.
    if (!(c.pattern = parseSound(c.text, why))) e(kv.first, "sounds: " + why);
    // The bounds passed, 0 and 1e9, both fit a 32-bit int, which the cast relies on.
    c.count = static_cast<int>(values::number(kv.second, "sounds (a count)", e, 0, 1e9));
    out.push_back(std::move(c));
  }
  return out;
}

// The count is exact, not a minimum: two matching events fail an expected 1, and 0 asserts that no
// such sound occurred since the previous check.
void sounds(const std::vector<SoundCount>& v, ExpectContext& ctx) {
  for (auto& [text, pattern, count] : v) {
    int got = 0;
    for (auto& e : ctx.events())
      if (e.kind == "sound" && pattern && soundMatches(*pattern, e)) ++got;
    ctx.verdict(got == count, "sounds \"" + text + "\" " + std::to_string(count),
                std::to_string(got) + " since the previous check");
  }
}

// ---- what `dread check` looks up in the scene -------------------------------------------

PathLister keysArePaths(const char* component, bool onlyWhenTrue = false) {
  // The closure keeps the bare pointer, not a copy of the text, so `component` must outlive it;
  // the calls below pass string literals.
  return [component, onlyWhenTrue](const yaml::Node& v, std::vector<PathUse>& out) {
    if (!v.IsMap()) return;
    for (auto kv : v) {
      if (!kv.first.IsScalar()) continue;
      // An object expected absent need not be in the scene.
      bool want = true;
      // With onlyWhenTrue, an entry wanting false, or one whose value cannot be read as a bool, is
      // not listed.
      if (onlyWhenTrue && (!kv.second.read(want) || !want)) continue;
      out.push_back({kv.first.Mark(), kv.first.Scalar(), component});
    }
  };
}

// "PATH/Type.field[.part...]" split, or false.
bool splitField(const std::string& target, std::string& path, std::string& type, std::string& fieldPath) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return false;
  // Searching from the last slash leaves dots in object names alone: "Room.1/Lamp.enabled" gives
  // the path "Room.1", the type "Lamp" and the field path "enabled".
  const size_t dot = target.find('.', slash);
  if (dot == std::string::npos) return false;
  path = target.substr(0, slash);
  type = target.substr(slash + 1, dot - slash - 1);
  fieldPath = target.substr(dot + 1);
  return !path.empty() && !type.empty() && !fieldPath.empty();
}

// Checks type and field names against the registry as the step is read, so a misspelt name is
// reported without needing a scene.
Entries<nlohmann::json> readFields(const yaml::Node& v, const StepError& e) {
  Entries<nlohmann::json> out;
  if (!values::map(v, "field", e)) return out;
  for (auto kv : v) {
    out.emplace_back(kv.first.Scalar(), values::value(kv.second, "the expected value", e));
    std::string path, type, fieldPath;
    if (!splitField(kv.first.Scalar(), path, type, fieldPath)) {
      e(kv.first, "field expects \"PATH/Type.field\", got '" + kv.first.Scalar() + "'");
      // Skips the lookups, since the parts of a key that did not split would only cause a second,
      // misleading report.
      continue;
    }
    const TypeInfo* t = Registry::get().find(type);
    // Only the first part can be checked against the type; deeper parts depend on the value and
    // are followed in field().
    const std::string first = fieldPath.substr(0, fieldPath.find('.'));
    if (!t) e(kv.first, unknownName("component type", type, Registry::get().names()));
    else if (!t->fields.find(first) && first != "enabled")
      e(kv.first, t->name + " has no field '" + first + "' (fields: " + t->fields.names() + ")" +
                      didYouMean(first, t->fields.allNames()));
  }
  return out;
}

// Passes the type along with the path as the component of the PathUse. Keys that do not split are
// skipped quietly because readFields reports them.
void fieldPaths(const yaml::Node& v, std::vector<PathUse>& out) {
  if (!v.IsMap()) return;
  for (auto kv : v) {
    std::string path, type, fieldPath;
    if (kv.first.IsScalar() && splitField(kv.first.Scalar(), path, type, fieldPath)) out.push_back({kv.first.Mark(), path, type});
  }
}

// Runs during static initialisation and only stores the handlers; readFields asks the Registry
// later, when an expectation is read, so types need not be registered before this.
[[maybe_unused]] const bool kExpectations = [] {
  registerExpectation("scene", judged(isText, scene));
  registerExpectation("active", judgedMap("active", isBool, active, keysArePaths("")));
  registerExpectation("exists", judgedMap("exists", isBool, exists, keysArePaths("", true)));
  registerExpectation("text", judgedMap("text", isText, text, keysArePaths("Text")));
  registerExpectation("prefs", judgedMap("prefs", isValue, prefs));
  registerExpectation("noPrefs", judged(readNoPrefs, noPrefs));
  registerExpectation("timeScale", judged(isNumber, timeScale));
  registerExpectation("volume", judged(isNumber, volume));
  registerExpectation("field", judged(readFields, fields, fieldPaths));
  registerExpectation("log", judged(isText, log));
  registerExpectation("sounds", judged(readSounds, sounds));
  return true;
}();

}  // namespace

}  // namespace dread
