#pragma once
// Advertisements, as stand-ins that never touch a network: the ad network
// client (initialise, load and show an ad unit, reporting through listeners)
// and the mediation layer (one shared instance: initialise, interstitial,
// rewarded video, user consent).
//
// Reports arrive as a real client's do: never inside the request call, but
// later, on the frame thread, after the timed sequences of a frame, once
// `AdsScript::delay` seconds of unscaled time have passed since the request
// (the game may be paused while an ad plays). What each request answers is
// scripted (`Ads::script()`, set by a scenario); by default everything
// succeeds. Every request and report goes to the timeline as kind "ads".
//
// Loads, shows and mediation requests made while an initialisation is under
// way wait for its report, as a real client queues them; made with no
// initialisation requested, or after a failed one, they fail. State and
// script last for one run: a new run starts uninitialised, and without consent
// unless keepConsentIn() finds it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dread {

enum class AdsInitializationError : int32_t { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdsLoadError : int32_t { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class AdsShowError : int32_t {
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  NoConnection,
  AlreadyShowing,
  InternalError,
  Timeout,
};
enum class AdsShowCompletionState : int32_t { Completed, Skipped, Unknown };

// The enumerator as written ("NoFill"): what the game's log lines print.
const char* errorName(AdsInitializationError e);
const char* errorName(AdsLoadError e);
const char* errorName(AdsShowError e);
const char* stateName(AdsShowCompletionState s);
// Reads a name back (scenario scripts); false for a name the enumeration lacks.
bool parseError(std::string_view name, AdsInitializationError& out);
bool parseError(std::string_view name, AdsLoadError& out);
bool parseError(std::string_view name, AdsShowError& out);
std::string errorNames(int kind);  // "Unknown, InternalError, ..." for messages; kind 0 init, 1 load, 2 show

// The client's listeners. A listener that is a behaviour (or another handle
// target) is not called once it is gone: its report is dropped and noted.
struct AdsInitializationListener {
  virtual ~AdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};
struct AdsLoadListener {
  virtual ~AdsLoadListener() = default;
  virtual void OnAdLoaded(const std::string& adUnitId) = 0;
  virtual void OnAdFailedToLoad(const std::string& adUnitId, AdsLoadError error, const std::string& message) = 0;
};
struct AdsShowListener {
  virtual ~AdsShowListener() = default;
  virtual void OnShowFailure(const std::string& adUnitId, AdsShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& adUnitId) = 0;
  virtual void OnShowClick(const std::string& adUnitId) = 0;
  virtual void OnShowComplete(const std::string& adUnitId, AdsShowCompletionState state) = 0;
};

// The ad network client.
struct Advertisement {
  static void Initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener);
  static void Load(const std::string& adUnitId, AdsLoadListener* listener);
  static void Show(const std::string& adUnitId, AdsShowListener* listener);
  static bool isInitialized();
};

// The mediation layer: one shared instance.
class AdMediation {
 public:
  static AdMediation& instance();
  void initialize();
  // `onClosed` runs when the interstitial closes; nothing runs when none was shown.
  void showInterstitial(std::function<void()> onClosed = {});
  // `onFinished(watchedToTheEnd)` runs when the video closes; nothing runs when none was shown.
  void showRewardedVideo(std::function<void(bool)> onFinished);
  // Consent is kept across runs, as a real mediation layer keeps it in storage of its own: in
  // the file that keepConsentIn() named, else for the run only.
  void setUserConsent(bool consent);
  bool userConsent() const;
  // Where this run's stand-in keeps the consent it is told (empty: nowhere, a fresh install each
  // run), and whether it holds consent when that file says nothing (a playtest that starts after
  // an earlier run's consent). Called at the start of a run; holding consent is on the timeline.
  void keepConsentIn(const std::filesystem::path& file, bool held);
  bool isInitialized() const;
};

// One scripted answer. Which fields count depends on the request.
struct AdsAnswer {
  bool ok = true;
  int32_t error = 0;       // the failure's enumerator (of the request's error enumeration)
  std::string message;     // empty: the error's usual message
  AdsShowCompletionState completion = AdsShowCompletionState::Completed;  // show: how it ended
  bool click = false;      // show: the player clicked the ad
  bool watched = true;     // rewarded video: watched to the end
};

// What the stand-ins answer. Each list is used in turn, its last answer
// repeating; an empty list answers with success.
struct AdsScript {
  double delay = 0.1;  // unscaled seconds from a request to its first report
  std::vector<AdsAnswer> init, load, show;  // the client
  std::vector<AdsAnswer> mediationInit, interstitial, rewarded;  // the mediation layer
};

struct Ads {
  // The answers of the current run; a change applies to reports not yet made.
  static AdsScript& script();
  static void restartTurns();  // every list starts again at its first answer
  static size_t pendingReports();
};

}  // namespace dread
