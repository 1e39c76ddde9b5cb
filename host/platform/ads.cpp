/*
 * Plays scripted answers to ad requests. A request notes itself on the timeline and queues a
 * closure with later(); afterSequences runs the closures that are due, and each takes an answer,
 * updates the shared AdsState and then calls its listener or callback. An ad that gets shown
 * queues a second closure for its closing. The network client and the mediation layer share the
 * queue, the script and the delay, but each has its own initialisation state.
 */
#include "host/platform/ads.hpp"

#include <array>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/run_context.hpp"
#include "host/core/run_static.hpp"
#include "host/core/scene.hpp"
#include "host/files/output_file.hpp"

namespace dread {

namespace {

// These tables are indexed by enumerator value, so their order must match the enumerations in the
// header. An entry out of place would make both the printed names and the parsed errors wrong.
constexpr std::array<const char*, 4> kInitErrors = {"Unknown", "InternalError", "InvalidArgument", "AdBlockerDetected"};
constexpr std::array<const char*, 6> kLoadErrors = {"Unknown", "InitializeFailed", "InternalError",
                                                    "InvalidArgument", "NoFill", "Timeout"};
constexpr std::array<const char*, 8> kShowErrors = {"NotInitialized", "NotReady",       "VideoPlayerError",
                                                    "InvalidArgument", "NoConnection",  "AlreadyShowing",
                                                    "InternalError",   "Timeout"};
constexpr std::array<const char*, 3> kStates = {"Completed", "Skipped", "Unknown"};

template <size_t N>
const char* nameOf(const std::array<const char*, N>& names, int32_t i) {
  // The sign is tested before the cast, since a negative number would turn into a huge index.
  // Index 8 in the eight show errors gives "Unknown", though that table has no such entry.
  return i >= 0 && static_cast<size_t>(i) < N ? names[static_cast<size_t>(i)] : "Unknown";
}
template <size_t N, class E>
bool parseName(const std::array<const char*, N>& names, std::string_view n, E& out) {
  // The match is exact and case-sensitive, and `out` keeps its old value when nothing matches.
  // "NoFill" stands at index 4 of the load errors and so becomes AdsLoadError::NoFill.
  for (size_t i = 0; i < N; ++i)
    if (n == names[i]) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}
template <size_t N>
std::string joined(const std::array<const char*, N>& names) {
  std::string s;
  for (const char* n : names) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

// The usual message of each failure, as a client would word it.
std::string messageOf(AdsInitializationError e) {
  switch (e) {
    case AdsInitializationError::InternalError: return "Internal error while initialising the ad client";
    case AdsInitializationError::InvalidArgument: return "Invalid game identifier";
    case AdsInitializationError::AdBlockerDetected: return "An ad blocker was detected";
    default: return "Initialisation failed";
  }
}
std::string messageOf(AdsLoadError e) {
  switch (e) {
    case AdsLoadError::InitializeFailed: return "The ad client is not initialised";
    case AdsLoadError::InternalError: return "Internal error while loading";
    case AdsLoadError::InvalidArgument: return "Invalid ad unit identifier";
    case AdsLoadError::NoFill: return "No ad to show for this ad unit";
    case AdsLoadError::Timeout: return "The load timed out";
    default: return "The load failed";
  }
}
std::string messageOf(AdsShowError e) {
  switch (e) {
    case AdsShowError::NotInitialized: return "The ad client is not initialised";
    case AdsShowError::NotReady: return "The ad unit is not ready";
    case AdsShowError::VideoPlayerError: return "The video player failed";
    case AdsShowError::InvalidArgument: return "Invalid ad unit identifier";
    case AdsShowError::NoConnection: return "No connection";
    case AdsShowError::AlreadyShowing: return "An ad is already showing";
    case AdsShowError::InternalError: return "Internal error while showing";
    // Timeout shares this wording with any number outside the enumeration.
    default: return "The show timed out";
  }
}

// Pending makes dependent requests wait, while None and Failed make them fail. Ready is final for
// the run: a later initialisation, even a failing one, does not take it back.
enum class Init { None, Pending, Ready, Failed };

template <class E>
AdsAnswer failure(E e) {
  // The message stays empty, which makes the client's reports fall back on messageOf.
  AdsAnswer a;
  a.ok = false;
  a.error = static_cast<int32_t>(e);
  return a;
}

// A listener held for a later report: a listener that is a handle target is
// looked up again when its report is due.
template <class L>
struct Target {
  L* listener = nullptr;
  Handle handle{};
  bool tracked = false;
  explicit Target(L* l) : listener(l) {
    // The cast yields null for a null listener as well as for one that is no Object, and both stay
    // untracked.
    if (auto* o = dynamic_cast<Object*>(l)) handle = o->handle(), tracked = true;
  }
  // An untracked listener never counts as gone, so its owner must keep it alive until its last
  // report has been made.
  bool gone() const { return tracked && HandleTable::get(handle) == nullptr; }
};

struct Report {
  double since;  // unscaled time from which the delay runs
  std::function<bool()> deliver;  // false: not yet (waits for an initialisation)
};

class AdsState final : public FrameParticipant {
 public:
  // The one instance outlives a run, so a fresh start comes from this reset and not from
  // construction.
  AdsState() { enlistRunStatic(this, [](void* self) { static_cast<AdsState*>(self)->reset(); }); }

  // A new field that belongs to one run must be cleared here too. Emptying the queue drops
  // closures that still hold listeners of the old run, and clearing `registered` lets the next
  // request enlist with the new run's context.
  void reset() {
    script = {};
    client = mediation = Init::None;
    consent = false;
    consentFile.clear();
    showing = false;
    queue.clear();
    used.fill(0);
    registered = false;
  }

  void emit(const std::string& subject, std::string detail, nlohmann::json data) {
    RunContext& r = RunContext::current();
    if (r.timeline.enabled()) r.timeline.emit("ads", subject, std::move(detail), std::move(data));
  }

  void later(std::function<bool()> deliver) {
    RunContext& r = RunContext::current();
    // Enlisting waits for the first request of a run and happens once, however many reports
    // follow.
    if (!registered) {
      r.addParticipant(this);
      registered = true;
    }
    queue.push_back({r.time.unscaledTime, std::move(deliver)});
  }

  // The next scripted answer of a list; the last one repeats.
  enum List { kInit, kLoad, kShow, kMedInit, kInterstitial, kRewarded, kLists };
  // An empty list returns a default answer, which is a success, and uses no turn. The array below
  // must keep the order of List, because the enumerator is its index.
  AdsAnswer next(List l) {
    const std::vector<AdsAnswer>* lists[kLists] = {&script.init,          &script.load,         &script.show,
                                                   &script.mediationInit, &script.interstitial, &script.rewarded};
    const auto& v = *lists[l];
    if (v.empty()) return {};
    // The counter goes on rising while the index stops at the last entry: two answers are used as
    // 0, 1, 1, 1.
    const size_t i = std::min(used[l]++, v.size() - 1);
    return v[i];
  }

  template <class L, class F>
  void call(const Target<L>& t, const std::string& subject, const char* report, F&& f) {
    // A null listener only skips the call; the caller has already put the report on the timeline.
    if (!t.listener) return;
    if (t.gone()) {
      emit(subject, std::string(report) + " dropped: its listener is gone", {{"report", report}, {"dropped", true}});
      return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(t.listener)) RunContext::current().guarded(*b, "ad report", f);
    else f();
  }

  // Plain callbacks have no handle to look up, so unlike listeners they run even if what they
  // refer to is gone. Only a MissingReference is turned into a warning here; other exceptions pass
  // through.
  void callback(const char* what, const std::function<void()>& f) {
    try {
      f();
    } catch (const MissingReference& m) {
      RunContext::current().warn(std::string("Ads: the ") + what + " callback stopped at a missing reference" +
                (m.field ? std::string(" '") + m.field + "'" : std::string()));
    }
  }

  void afterSequences() override {
    const double now = RunContext::current().time.unscaledTime;
    // In request order; a delivery may queue the next report of its request,
    // or free a report that waited for it, so the scan starts again after each.
    for (bool progress = true; progress;) {
      progress = false;
      for (size_t i = 0; i < queue.size(); ++i) {
        // The delay is read at this moment, so changing it also moves reports already queued. A
        // request made at 2.0 with a delay of 0.1 is due at 2.1, and the small tolerance keeps
        // rounding from costing it a frame.
        if (queue[i].since + script.delay > now + 1e-9) continue;
        // The report leaves the queue before it runs, because delivering may call later(), and the
        // push could reallocate the vector under a reference into it.
        Report r = std::move(queue[i]);
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        if (!r.deliver()) {
          // A waiting report returns to its own place, which keeps request order. This relies on a
          // closure queueing nothing before it returns false.
          queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(i), std::move(r));
          continue;
        }
        progress = true;
        // Say a Load was requested just before Initialize: at index 0 it waits, Initialize at
        // index 1 is delivered, and the new scan then delivers the Load in the same frame. The
        // loop ends after a scan that delivers nothing.
        break;
      }
    }
  }

  AdsScript script;
  Init client = Init::None, mediation = Init::None;
  bool consent = false;
  std::filesystem::path consentFile;  // where the consent is kept across runs; empty: this run only
  // True from the start of a client ad until its closing report; the mediation layer neither sets
  // nor reads it.
  bool showing = false;
  std::vector<Report> queue;
  std::array<size_t, kLists> used{};
  bool registered = false;
};

AdsState& state() {
  // Queued closures hold a reference to this object, which stays valid because the static never
  // moves.
  static AdsState s;
  return s;
}

}  // namespace

const char* errorName(AdsInitializationError e) { return nameOf(kInitErrors, static_cast<int32_t>(e)); }
const char* errorName(AdsLoadError e) { return nameOf(kLoadErrors, static_cast<int32_t>(e)); }
const char* errorName(AdsShowError e) { return nameOf(kShowErrors, static_cast<int32_t>(e)); }
const char* stateName(AdsShowCompletionState s) { return nameOf(kStates, static_cast<int32_t>(s)); }
bool parseError(std::string_view n, AdsInitializationError& out) { return parseName(kInitErrors, n, out); }
bool parseError(std::string_view n, AdsLoadError& out) { return parseName(kLoadErrors, n, out); }
bool parseError(std::string_view n, AdsShowError& out) { return parseName(kShowErrors, n, out); }
std::string errorNames(int kind) {
  // Any kind other than 0 or 1 gives the show errors.
  return kind == 0 ? joined(kInitErrors) : kind == 1 ? joined(kLoadErrors) : joined(kShowErrors);
}

AdsScript& Ads::script() { return state().script; }
void Ads::restartTurns() { state().used.fill(0); }
size_t Ads::pendingReports() { return state().queue.size(); }

// ---- the client ------------------------------------------------------------------

void Advertisement::Initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener) {
  AdsState& s = state();
  s.emit("client", "initialise requested (game " + gameId + (testMode ? ", test mode)" : ")"),
         {{"request", "initialize"}, {"gameId", gameId}, {"testMode", testMode}});
  // Pending is set during the request and not at its report, so a Load made right afterwards waits
  // instead of failing.
  if (s.client != Init::Ready) s.client = Init::Pending;
  s.later([&s, t = Target(listener)] {
    AdsAnswer a = s.next(AdsState::kInit);
    if (a.ok) {
      // The state changes before the listener is called, so isInitialized() is already true inside
      // OnInitializationComplete.
      s.client = Init::Ready;
      s.emit("client", "initialisation complete", {{"report", "initializationComplete"}});
      s.call(t, "client", "initializationComplete", [&] { t.listener->OnInitializationComplete(); });
    } else {
      const auto e = static_cast<AdsInitializationError>(a.error);
      const std::string msg = a.message.empty() ? messageOf(e) : a.message;
      if (s.client != Init::Ready) s.client = Init::Failed;
      s.emit("client", std::string("initialisation failed: ") + errorName(e) + " - " + msg,
             {{"report", "initializationFailed"}, {"error", errorName(e)}, {"message", msg}});
      s.call(t, "client", "initializationFailed", [&] { t.listener->OnInitializationFailed(e, msg); });
    }
    return true;
  });
}

bool Advertisement::isInitialized() { return state().client == Init::Ready; }

void Advertisement::Load(const std::string& adUnitId, AdsLoadListener* listener) {
  AdsState& s = state();
  s.emit(adUnitId, "load requested", {{"request", "load"}, {"adUnitId", adUnitId}});
  s.later([&s, adUnitId, t = Target(listener)] {
    // Returning before next() matters: a waiting load is tried again on later scans and must not
    // use up an answer each time.
    if (s.client == Init::Pending) return false;
    AdsAnswer a = s.client == Init::Ready ? s.next(AdsState::kLoad)
                                          : failure(AdsLoadError::InitializeFailed);
    if (a.ok) {
      s.emit(adUnitId, "loaded", {{"report", "loaded"}, {"adUnitId", adUnitId}});
      s.call(t, adUnitId, "loaded", [&] { t.listener->OnAdLoaded(adUnitId); });
    } else {
      const auto e = static_cast<AdsLoadError>(a.error);
      const std::string msg = a.message.empty() ? messageOf(e) : a.message;
      s.emit(adUnitId, std::string("load failed: ") + errorName(e) + " - " + msg,
             {{"report", "loadFailed"}, {"adUnitId", adUnitId}, {"error", errorName(e)}, {"message", msg}});
      s.call(t, adUnitId, "loadFailed", [&] { t.listener->OnAdFailedToLoad(adUnitId, e, msg); });
    }
    return true;
  });
}

void Advertisement::Show(const std::string& adUnitId, AdsShowListener* listener) {
  AdsState& s = state();
  s.emit(adUnitId, "show requested", {{"request", "show"}, {"adUnitId", adUnitId}});
  s.later([&s, adUnitId, t = Target(listener)] {
    if (s.client == Init::Pending) return false;
    // The order decides which error wins: a missing initialisation comes before an ad already
    // showing. Neither of these takes a turn from the show list, so the scripted answer is kept
    // for the next show that gets through.
    AdsAnswer a = s.client != Init::Ready ? failure(AdsShowError::NotInitialized)
                  : s.showing             ? failure(AdsShowError::AlreadyShowing)
                                          : s.next(AdsState::kShow);
    if (!a.ok) {
      const auto e = static_cast<AdsShowError>(a.error);
      const std::string msg = a.message.empty() ? messageOf(e) : a.message;
      s.emit(adUnitId, std::string("show failed: ") + errorName(e) + " - " + msg,
             {{"report", "showFailed"}, {"adUnitId", adUnitId}, {"error", errorName(e)}, {"message", msg}});
      s.call(t, adUnitId, "showFailed", [&] { t.listener->OnShowFailure(adUnitId, e, msg); });
      return true;
    }
    s.showing = true;
    s.emit(adUnitId, "show started", {{"report", "showStarted"}, {"adUnitId", adUnitId}});
    s.call(t, adUnitId, "showStarted", [&] { t.listener->OnShowStart(adUnitId); });
    if (a.click) {
      s.emit(adUnitId, "show clicked", {{"report", "showClicked"}, {"adUnitId", adUnitId}});
      s.call(t, adUnitId, "showClicked", [&] { t.listener->OnShowClick(adUnitId); });
    }
    // Closing runs its own delay from the start report: with 0.1, a show requested at 1.0 starts
    // at about 1.1 and completes at about 1.2. It is queued after the start and click calls, so a
    // Show made inside OnShowStart stands ahead of it and is answered AlreadyShowing.
    s.later([&s, adUnitId, t, completion = a.completion] {
      s.showing = false;
      s.emit(adUnitId, std::string("show completed: ") + stateName(completion),
             {{"report", "showCompleted"}, {"adUnitId", adUnitId}, {"state", stateName(completion)}});
      s.call(t, adUnitId, "showCompleted", [&] { t.listener->OnShowComplete(adUnitId, completion); });
      return true;
    });
    return true;
  });
}

// ---- the mediation layer -----------------------------------------------------------

AdMediation& AdMediation::instance() {
  // The object has no fields; its state lives in AdsState and is reset with the rest.
  static AdMediation m;
  return m;
}

void AdMediation::initialize() {
  AdsState& s = state();
  s.emit("mediation", "initialise requested", {{"request", "initialize"}});
  if (s.mediation != Init::Ready) s.mediation = Init::Pending;
  s.later([&s] {
    const AdsAnswer a = s.next(AdsState::kMedInit);
    // There is no listener for this outcome, so callers learn of it by asking isInitialized().
    if (s.mediation != Init::Ready) s.mediation = a.ok ? Init::Ready : Init::Failed;
    s.emit("mediation", a.ok ? "initialised" : "initialisation failed", {{"report", a.ok ? "initialized" : "initializationFailed"}});
    return true;
  });
}

bool AdMediation::isInitialized() const { return state().mediation == Init::Ready; }

namespace {
// What an interstitial and a rewarded video share: wait for the layer's
// initialisation, take the scripted answer, show, and close one delay later.
void showThroughMediation(const std::string& what, const std::string& key, AdsState::List list,
                          std::function<void(const AdsAnswer&)> closed) {
  AdsState& s = state();
  s.emit("mediation", what + " requested", {{"request", key}});
  s.later([&s, what, key, list, closed = std::move(closed)] {
    if (s.mediation == Init::Pending) return false;
    // Only `ok` is read from a failed answer here, so the error number 0 has no effect.
    const AdsAnswer a = s.mediation == Init::Ready ? s.next(list) : failure(0);
    if (!a.ok) {
      s.emit("mediation", what + (s.mediation == Init::Ready ? " unavailable" : " unavailable: not initialised"),
             {{"report", key + "Unavailable"}});
      // Returning true ends the request, and `closed` is dropped without being called.
      return true;
    }
    s.emit("mediation", what + " shown", {{"report", key + "Shown"}});
    // The answer is copied into the closing report, which reads `watched` from it one delay later.
    s.later([closed, a] {
      closed(a);
      return true;
    });
    return true;
  });
}
}  // namespace

void AdMediation::showInterstitial(std::function<void()> onClosed) {
  showThroughMediation("interstitial", "interstitial", AdsState::kInterstitial, [onClosed](const AdsAnswer&) {
    state().emit("mediation", "interstitial closed", {{"report", "interstitialClosed"}});
    // The closing is noted first, so the timeline shows it ahead of anything the callback does.
    if (onClosed) state().callback("interstitial's closing", onClosed);
  });
}

void AdMediation::showRewardedVideo(std::function<void(bool)> onFinished) {
  showThroughMediation("rewarded video", "rewardedVideo", AdsState::kRewarded, [onFinished](const AdsAnswer& a) {
    const bool watched = a.watched;
    state().emit("mediation", watched ? "rewarded video finished: watched to the end" : "rewarded video finished: skipped",
                 {{"report", "rewardedVideoFinished"}, {"watched", watched}});
    if (onFinished) state().callback("rewarded video's", [&] { onFinished(watched); });
  });
}

void AdMediation::setUserConsent(bool consent) {
  AdsState& s = state();
  s.consent = consent;
  s.emit("mediation", std::string("user consent ") + (consent ? "true" : "false"), {{"request", "consent"}, {"consent", consent}});
  // The consent in memory is already set, so a failed write costs only the copy for later runs and
  // gives a warning.
  if (std::string error; !s.consentFile.empty() && !writeOutputFile(s.consentFile, consent ? "1\n" : "0\n", "the mediation layer's consent", error))
    RunContext::current().warn(error);
}

void AdMediation::keepConsentIn(const std::filesystem::path& file, bool held) {
  AdsState& s = state();
  s.consentFile = file;
  if (!file.empty()) {
    std::ifstream in(file);
    std::string told;
    // What the file says wins over `held`: "1" means consent and any other word means none, so a
    // file with "0" overrides a true `held`. A missing or empty file reads no word and leaves
    // `held` as passed.
    if (in >> told) held = told == "1";
  }
  // This sets the value without writing the file; only setUserConsent writes it.
  s.consent = held;
  if (held) s.emit("mediation", "holds user consent true from an earlier run", {{"consent", true}, {"kept", true}});
}

bool AdMediation::userConsent() const { return state().consent; }

}  // namespace dread
