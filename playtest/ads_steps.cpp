// The scenario step `ads`: what the advertisement stand-ins answer from now on.
//   {at: 0, ads: {init: ok, load: fail, show: completed}}
//   {at: 0, ads: {load: {fail: NoFill, message: "No fill"}, show: [fail, skipped], delay: 0.5}}
//   {at: 0, ads: {mediation: ok, interstitial: unavailable, rewarded: skipped}}
// A list is answered in turn, its last answer repeating. Answers are taken when
// a report is due, so a step at 0 also answers the requests of the first scene.
//
// The expectation `ads`: requests and reports since the previous check, by
// their recorded data.
//   {at: 1, expect: {ads: [{request: load, adUnitId: Interstitial_iOS}, {report: loadFailed, error: NoFill}]}}
//   {at: 1, expect: {ads: [{request: interstitial, times: 0}, {kind: url, url: "https://a.test/terms/"}]}}
// Items without `times` appear in this order (others may stand between them);
// an item with `times` matches exactly that many events, anywhere. `kind` is
// "ads" (default), "consent" (the dialog) or "url" (addresses asked to open).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playtest/scenario.hpp"
#include "playtest/steps.hpp"
#include "host/core/nearest.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/ads.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

using ErrorFn = StepError;

// One request kind: its words, and which enumeration names its failures.
struct AnswerKind {
  const char* key;
  const char* words;  // for messages
  int errors;         // 0 init, 1 load, 2 show, -1 none
  std::vector<AdsAnswer> AdsScript::*list;
};
const AnswerKind kKinds[] = {
    {"init", "ok, fail, {fail: ERROR, message: TEXT}", 0, &AdsScript::init},
    {"load", "ok, fail, {fail: ERROR, message: TEXT}", 1, &AdsScript::load},
    {"show", "completed, skipped, unknown, clicked, fail, {fail: ERROR, message: TEXT}", 2, &AdsScript::show},
    {"mediation", "ok, fail", -1, &AdsScript::mediationInit},
    {"interstitial", "closed, unavailable", -1, &AdsScript::interstitial},
    {"rewarded", "completed, skipped, unavailable", -1, &AdsScript::rewarded},
};

// "A, B, C" as a list, for the nearest name.
std::vector<std::string> errorList(const std::string& joined) {
  std::vector<std::string> out;
  for (size_t i = 0, j; i < joined.size(); i = j + 2) {
    j = joined.find(", ", i);
    if (j == std::string::npos) j = joined.size();
    out.push_back(joined.substr(i, j - i));
  }
  return out;
}

bool errorByName(int kind, const std::string& n, int32_t& out) {
  bool ok = false;
  if (kind == 0) {
    AdsInitializationError e{};
    ok = parseError(n, e), out = static_cast<int32_t>(e);
  } else if (kind == 1) {
    AdsLoadError e{};
    ok = parseError(n, e), out = static_cast<int32_t>(e);
  } else if (kind == 2) {
    AdsShowError e{};
    ok = parseError(n, e), out = static_cast<int32_t>(e);
  }
  return ok;
}

// Reads one answer; false (with a message) for one the request kind lacks.
bool readAnswer(const AnswerKind& k, const yaml::Node& n, AdsAnswer& a, const ErrorFn& error) {
  auto bad = [&](const yaml::Node& at, const std::string& why) {
    error(at, why);
    return false;
  };
  if (n.IsMap()) {
    if (k.errors < 0 || !n["fail"]) return bad(n, std::string(k.key) + " expects one of: " + k.words);
    a.ok = false;
    for (auto kv : n) {
      const std::string key = kv.first.Scalar();
      if (key == "fail") {
        if (!kv.second.IsScalar() || !errorByName(k.errors, kv.second.Scalar(), a.error))
          return bad(kv.second, "unknown " + std::string(k.key) + " error '" + (kv.second.IsScalar() ? kv.second.Scalar() : "") +
                                    "' (errors: " + errorNames(k.errors) + ")" +
                                    (kv.second.IsScalar() ? didYouMean(kv.second.Scalar(), errorList(errorNames(k.errors))) : ""));
      } else if (key == "message") {
        if (!kv.second.IsScalar()) return bad(kv.second, "message expects a text");
        a.message = kv.second.Scalar();
      } else {
        return bad(kv.first, "'" + key + "' does not belong to a failure (keys: fail, message)");
      }
    }
    return true;
  }
  const std::string w = n.IsScalar() ? n.Scalar() : "";
  const std::string key = k.key;
  if (w == "fail" && k.errors >= 0) {
    a.ok = false;
    a.error = k.errors == 0 ? static_cast<int32_t>(AdsInitializationError::InternalError)
              : k.errors == 1 ? static_cast<int32_t>(AdsLoadError::NoFill)
                              : static_cast<int32_t>(AdsShowError::NotReady);
  } else if ((w == "ok" && (key == "init" || key == "load" || key == "mediation")) ||
             (w == "closed" && key == "interstitial") || (w == "completed" && (key == "show" || key == "rewarded"))) {
  } else if ((w == "fail" && key == "mediation") || (w == "unavailable" && (key == "interstitial" || key == "rewarded"))) {
    a.ok = false;
  } else if (w == "skipped" && key == "rewarded") {
    a.watched = false;
  } else if (key == "show" && (w == "skipped" || w == "unknown")) {
    a.completion = w == "skipped" ? AdsShowCompletionState::Skipped : AdsShowCompletionState::Unknown;
  } else if (key == "show" && w == "clicked") {
    a.click = true;
  } else {
    return bad(n, key + " expects one of: " + k.words + (w.empty() ? "" : ", got '" + w + "'"));
  }
  return true;
}

// What an ads step changes of the stand-ins' script: the keys it gives.
struct AdsChange {
  std::optional<double> delay;
  std::vector<std::pair<std::vector<AdsAnswer> AdsScript::*, std::vector<AdsAnswer>>> lists;
  std::string shown;  // the answers as written, for the timeline
};

AdsChange readStep(const yaml::Node& step, const ErrorFn& error) {
  AdsChange change;
  const yaml::Node v = step["ads"];
  change.shown = values::flow(v);
  if (!v.IsMap()) {
    error(v, "ads expects a map of answers (keys: delay, init, load, show, mediation, interstitial, rewarded)");
    return change;
  }
  for (auto kv : step) {
    const std::string k = kv.first.Scalar();
    if (k != "at" && k != "ads") error(kv.first, "'" + k + "' does not belong to an ads step");
  }
  for (auto kv : v) {
    const std::string key = kv.first.Scalar();
    if (key == "delay") {
      double d = -1;
      if (!kv.second.read(d) || !(d >= 0 && d <= 60)) error(kv.second, "delay expects seconds from a request to its report, 0 to 60");
      else change.delay = d;
      continue;
    }
    const AnswerKind* kind = nullptr;
    for (const auto& c : kKinds)
      if (key == c.key) kind = &c;
    if (!kind) {
      error(kv.first,
            unknownName("ads key", key, {"delay", "init", "load", "show", "mediation", "interstitial", "rewarded"}, "keys"));
      continue;
    }
    std::vector<AdsAnswer> answers;
    bool ok = true;
    if (kv.second.IsSequence()) {
      if (kv.second.size() == 0) ok = false, error(kv.second, key + " expects at least one answer");
      for (auto n : kv.second) {
        AdsAnswer a;
        ok = readAnswer(*kind, n, a, error) && ok;
        answers.push_back(a);
      }
    } else {
      AdsAnswer a;
      ok = readAnswer(*kind, kv.second, a, error);
      answers.push_back(a);
    }
    if (ok) change.lists.emplace_back(kind->list, std::move(answers));
  }
  return change;
}

// ---- the expectation ------------------------------------------------------------------

struct AdsPattern {
  std::string kind = "ads";
  nlohmann::json data = nlohmann::json::object();
  std::optional<int> times;
  std::string shown;  // for messages
};

std::vector<AdsPattern> readPatterns(const yaml::Node& v, const StepError& error) {
  std::vector<AdsPattern> out;
  if (!v.IsSequence() || v.size() == 0) {
    error(v, "ads expects a list of events, such as [{request: load, adUnitId: Interstitial_Android}]");
    return out;
  }
  for (auto item : v) {
    if (!values::map(item, "an ads event", error)) continue;
    AdsPattern p;
    for (auto kv : item) {
      const std::string key = kv.first.Scalar();
      if (key == "times") {
        p.times = static_cast<int>(values::number(kv.second, "times", error, 0, 1e6));
      } else if (key == "kind") {
        p.kind = values::text(kv.second, "kind", error);
        if (p.kind != "ads" && p.kind != "consent" && p.kind != "url")
          error(kv.second, "kind expects ads, consent or url, got '" + p.kind + "'");
      } else {
        p.data[key] = values::value(kv.second, key, error);
      }
    }
    if (p.data.empty()) error(item, "an ads event needs at least one field to match (request, report, adUnitId, ...)");
    p.shown = (p.kind == "ads" ? "" : p.kind + " ") + values::show(p.data);
    out.push_back(std::move(p));
  }
  return out;
}

bool matchesEvent(const AdsPattern& p, const TimelineEvent& e) {
  return e.kind == p.kind && e.data.is_object() && values::matches(e.data, p.data);
}

void evaluateAds(const std::vector<AdsPattern>& patterns, ExpectContext& ctx) {
  const auto& events = ctx.events();
  size_t next = 0;  // where the ordered items go on looking
  for (const AdsPattern& p : patterns) {
    if (p.times) {
      int got = 0;
      for (const auto& e : events) got += matchesEvent(p, e);
      ctx.verdict(got == *p.times, "ads " + p.shown + " " + std::to_string(*p.times) + " times",
                  std::to_string(got) + " since the previous check");
      continue;
    }
    size_t i = next;
    while (i < events.size() && !matchesEvent(p, events[i])) ++i;
    const bool found = i < events.size();
    bool anywhere = false;
    if (!found)
      for (const auto& e : events) anywhere = anywhere || matchesEvent(p, e);
    ctx.verdict(found, "ads " + p.shown,
                anywhere ? "it came before the event listed above it" : "no such event since the previous check");
    if (found) next = i + 1;
  }
}

[[maybe_unused]] const bool kAdsStep = [] {
  registerExpectation("ads", judged(readPatterns, evaluateAds));
  registerScenarioAction("ads", {[](const yaml::Node& step, const ErrorFn& error) -> StepRun {
                                   return [change = readStep(step, error)](Runtime& rt) {
                                     AdsScript& script = Ads::script();
                                     if (change.delay) script.delay = *change.delay;
                                     for (auto& [list, answers] : change.lists) script.*list = answers;
                                     Ads::restartTurns();
                                     if (rt.timeline.enabled()) rt.timeline.emit("ads", "script", "answers " + change.shown);
                                   };
                                 }});
  return true;
}();

}  // namespace

}  // namespace dread
