// The advertisement stand-ins and the consent dialog: when reports arrive, what
// a script makes them answer, listeners that are gone, the mediation layer's
// run-long state, the dialog's buttons and the maker-site setting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/scene.hpp"
#include "host/platform/ads.hpp"
#include "host/platform/consent.hpp"
#include "host/platform/store.hpp"
#include "host/platform/ui.hpp"
#include "host/runtime.hpp"

using namespace dread;

namespace {

// Runs the ad client, the mediation layer, the consent dialog and the maker-site setting against a
// one-scene game written to a temporary folder. AdsRun loads that folder, starts a runtime and
// copies the ads, consent and url events of the timeline into a list, while a listener component
// writes the client's reports into a second one. A test makes its requests and then steps frames,
// because reports arrive only as frames advance: at 60 frames a second the 0.1 s delay is six
// frames. Comparing whole lists also checks the order and that nothing extra was reported.
struct AdsRun {
  std::filesystem::path root;
  Content content;
  Store store{":memory:"};
  std::unique_ptr<Runtime> rt;
  std::vector<std::string> events;  // "kind subject: detail" of every ads, consent and url event
  // buildExtra goes into build.yaml as it is, after the scenes line, so it has to be whole YAML
  // lines.
  explicit AdsRun(const std::string& buildExtra = "") {
    // Other worktrees run these tests at the same moment: a folder per process.
    root = std::filesystem::path(testing::TempDir()) /
           ("ads_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "build.yaml") << "scenes: [menu]\n" << buildExtra;
    std::ofstream(root / "scenes" / "menu.yaml") << "objects: []\n";
    Diagnostics d;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and googletest
    // does not support that in a constructor. The first diagnostic is printed only when there is
    // one.
    EXPECT_TRUE(content.load(root, d)) << (d.empty() ? "" : d[0].format());
    start();
  }
  // Doubles as a restart of the app: content, store and the events heard so far stay, only the
  // runtime is new. The old runtime is reset first because a plain assignment would build the new
  // one while the old still exists.
  void start() {
    rt.reset();
    rt = std::make_unique<Runtime>(content, store);
    // Attached before the scene starts, so events raised during the start are recorded as well.
    rt->timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "ads" || e.kind == "consent" || e.kind == "url") events.push_back(e.kind + " " + e.subject + ": " + e.detail);
    });
    rt->startScene(std::make_unique<Scene>("menu", 0));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt->frame();
  }
  ~AdsRun() {
    // The sink writes into events, which is declared after rt and so would be destroyed before it.
    // Resetting here ends the runtime while the list still exists.
    rt.reset();
    std::filesystem::remove_all(root);
  }
};

// Listens to every report of the client and writes it down.
struct RecordingListener final : Behaviour, AdsInitializationListener, AdsLoadListener, AdsShowListener {
  // Not owned, and null until listenerIn() sets it. The reports write through it unchecked, so it
  // must be set before the first request and the list must outlive the frames that are run.
  std::vector<std::string>* heard = nullptr;
  void OnInitializationComplete() override { heard->push_back("init complete"); }
  void OnInitializationFailed(AdsInitializationError e, const std::string& m) override {
    heard->push_back(std::string("init failed ") + errorName(e) + " " + m);
  }
  void OnAdLoaded(const std::string& id) override { heard->push_back("loaded " + id); }
  void OnAdFailedToLoad(const std::string& id, AdsLoadError e, const std::string& m) override {
    heard->push_back("load failed " + id + " " + errorName(e) + " " + m);
  }
  void OnShowFailure(const std::string& id, AdsShowError e, const std::string& m) override {
    heard->push_back("show failed " + id + " " + errorName(e) + " " + m);
  }
  void OnShowStart(const std::string& id) override { heard->push_back("started " + id); }
  void OnShowClick(const std::string& id) override { heard->push_back("clicked " + id); }
  void OnShowComplete(const std::string& id, AdsShowCompletionState s) override {
    heard->push_back("completed " + id + " " + stateName(s));
  }
};

// Needs the scene that AdsRun has already started. The returned component belongs to its game
// object, so the reference is good only until that object is destroyed.
RecordingListener& listenerIn(AdsRun& r, std::vector<std::string>& heard) {
  auto& l = r.rt->scene()->createObject("Menu").add<RecordingListener>();
  l.heard = &heard;
  return l;
}

// The error is a plain number because initialisation, load and show each have their own enum,
// which callers cast. An empty message leaves the client's usual text in place: NoConnection is
// then heard as "No connection".
AdsAnswer fail(int32_t error, std::string message = "") {
  AdsAnswer a;
  a.ok = false;
  a.error = error;
  a.message = std::move(message);
  return a;
}

}  // namespace

TEST(AdsClient, ReportsComeAfterTheDelayOnTheFrameThreadAndALoadWaitsForTheInitialisation) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  // The menu asks for its ad before the client is initialised, as the main menu does.
  Advertisement::Load("Interstitial_Android", &l);
  // Both requests fall in the same frame, so both reports are due in the sixth one. The load does
  // not fail for having come first; its report follows the one it waited for.
  Advertisement::Initialize("1234", true, &l);
  EXPECT_TRUE(heard.empty()) << "no report inside the request";
  r.frames(5);  // 5/60 s: before the 0.1 s delay
  EXPECT_TRUE(heard.empty());
  r.frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"init complete", "loaded Interstitial_Android"}));
  EXPECT_TRUE(Advertisement::isInitialized());

  // A show takes two delays: six frames until it starts and six more until it completes. After
  // that the queue must be empty.
  Advertisement::Show("Interstitial_Android", &l);
  r.frames(6);
  EXPECT_EQ(heard.back(), "started Interstitial_Android");
  r.frames(6);
  EXPECT_EQ(heard.back(), "completed Interstitial_Android Completed");
  EXPECT_EQ(Ads::pendingReports(), 0u);
}

TEST(AdsClient, ReportsRunInUnscaledTime) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  r.rt->setTimeScale(0.0f);  // the menu pauses the game while the ad shows
  Advertisement::Initialize("1234", true, &l);
  // On scaled time these six frames would add nothing and the report would never come; unscaled
  // they add the full 0.1 s.
  r.frames(6);
  EXPECT_EQ(heard, (std::vector<std::string>{"init complete"}));
}

struct ScriptCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*script)(AdsScript&);
  std::vector<std::string> heard;  // after init, load and show
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class AdsScripted : public testing::TestWithParam<ScriptCase> {};

TEST_P(AdsScripted, AnswersAsScripted) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  // Set before Initialize, since the answer to the initialisation can be scripted too.
  GetParam().script(Ads::script());
  Advertisement::Initialize("1234", false, &l);
  Advertisement::Load("unit", &l);
  Advertisement::Show("unit", &l);
  // 30 frames are 0.5 s, five delays, which leaves room for a show that first waits for the
  // initialisation and then runs to its end.
  r.frames(30);
  EXPECT_EQ(heard, GetParam().heard);
}

// A scripted failure touches only its own request: after the failed load the show still starts and
// completes. A failed initialisation is different, because the waiting load and show then fail
// too, each with its own error. The names become part of the test names, so they hold letters
// only.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdsScripted,
    testing::Values(
        ScriptCase{"Default", [](AdsScript&) {}, {"init complete", "loaded unit", "started unit", "completed unit Completed"}},
        ScriptCase{"LoadFailsWithItsMessage",
                   [](AdsScript& s) { s.load = {fail(static_cast<int32_t>(AdsLoadError::NoFill), "nothing today")}; },
                   {"init complete", "load failed unit NoFill nothing today", "started unit", "completed unit Completed"}},
        ScriptCase{"ShowFailsWithTheUsualMessage",
                   [](AdsScript& s) { s.show = {fail(static_cast<int32_t>(AdsShowError::NoConnection))}; },
                   {"init complete", "loaded unit", "show failed unit NoConnection No connection"}},
        ScriptCase{"SkippedAndClicked",
                   [](AdsScript& s) {
                     // A click does not end the ad. It is reported between the start and the
                     // completion, and the completion carries the scripted state.
                     AdsAnswer a;
                     a.completion = AdsShowCompletionState::Skipped;
                     a.click = true;
                     s.show = {a};
                   },
                   {"init complete", "loaded unit", "started unit", "clicked unit", "completed unit Skipped"}},
        ScriptCase{"FailedInitialisationFailsWhatWaited",
                   [](AdsScript& s) { s.init = {fail(static_cast<int32_t>(AdsInitializationError::AdBlockerDetected))}; },
                   {"init failed AdBlockerDetected An ad blocker was detected",
                    "load failed unit InitializeFailed The ad client is not initialised",
                    "show failed unit NotInitialized The ad client is not initialised"}}),
    [](const testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

TEST(AdsClient, AnswersAreUsedInTurnAndTheLastRepeats) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  // Two answers for three loads: the first fails with Timeout, the second succeeds, and the third
  // has no answer of its own and gets the second again. A default AdsAnswer is a success.
  Ads::script().load = {fail(static_cast<int32_t>(AdsLoadError::Timeout)), AdsAnswer{}};
  Advertisement::Initialize("1234", false, &l);
  for (int i = 0; i < 3; ++i) Advertisement::Load("unit", &l);
  r.frames(6);
  EXPECT_EQ(heard, (std::vector<std::string>{"init complete", "load failed unit Timeout The load timed out",
                                             "loaded unit", "loaded unit"}));
}

TEST(AdsClient, WithoutInitialisationAndWhileShowingRequestsFail) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  // No Initialize follows within the delay, so this load has nothing to wait for and fails when
  // its report falls due.
  Advertisement::Load("unit", &l);
  r.frames(6);
  EXPECT_EQ(heard, (std::vector<std::string>{"load failed unit InitializeFailed The ad client is not initialised"}));
  heard.clear();
  Advertisement::Initialize("1234", false, &l);
  r.frames(6);
  Advertisement::Show("unit", &l);
  // Refused because the first show is under way. The refusal is also a delayed report, so it is
  // heard after "started", and the first show still completes.
  Advertisement::Show("unit", &l);
  r.frames(12);
  EXPECT_EQ(heard, (std::vector<std::string>{"init complete", "started unit",
                                             "show failed unit AlreadyShowing An ad is already showing",
                                             "completed unit Completed"}));
}

TEST(AdsClient, AListenerThatIsGoneHearsNothing) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  Advertisement::Initialize("1234", false, &l);
  // Destroyed while the initialisation report is still waiting. The report must find its listener
  // gone and leave a line on the timeline instead of calling it; l is not used after this.
  r.rt->destroy(l.gameObject());
  r.frames(6);
  EXPECT_TRUE(heard.empty());
  EXPECT_NE(std::find(r.events.begin(), r.events.end(), "ads client: initializationComplete dropped: its listener is gone"),
            r.events.end());
}

TEST(AdsClient, EveryRequestAndReportIsOnTheTimeline) {
  AdsRun r;
  std::vector<std::string> heard;
  RecordingListener& l = listenerIn(r, heard);
  Advertisement::Initialize("1234", true, &l);
  Advertisement::Load("u", &l);
  r.frames(6);
  // Requests are logged when they are made and reports when they are delivered, so both requests
  // come before both reports.
  EXPECT_EQ(r.events, (std::vector<std::string>{"ads client: initialise requested (game 1234, test mode)",
                                                "ads u: load requested", "ads client: initialisation complete",
                                                "ads u: loaded"}));
}

TEST(AdMediationLayer, InterstitialAndRewardedVideoCallBackLaterAndOnlyWhenShown) {
  AdsRun r;
  auto& m = AdMediation::instance();
  int closed = 0;
  std::vector<bool> finished;
  // Dropped for good and not queued: closed is 1 and not 2 at the end, although the layer is
  // initialised later.
  m.showInterstitial([&] { ++closed; });  // not initialised: nothing is shown
  r.frames(6);
  EXPECT_EQ(closed, 0);
  m.initialize();
  m.showInterstitial([&] { ++closed; });
  m.showInterstitial();  // no callback
  m.showRewardedVideo([&](bool w) { finished.push_back(w); });
  EXPECT_EQ(closed, 0);
  r.frames(12);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(finished, std::vector<bool>{true});
  AdsAnswer skipped;
  skipped.watched = false;
  AdsAnswer none = fail(0);
  // Used in turn by the next two videos. The unwatched one calls back with false, the failed one
  // does not call back at all, so two requests add a single entry to finished.
  Ads::script().rewarded = {skipped, none};
  m.showRewardedVideo([&](bool w) { finished.push_back(w); });
  m.showRewardedVideo([&](bool w) { finished.push_back(w); });
  r.frames(12);
  EXPECT_EQ(finished, (std::vector<bool>{true, false}));
}

TEST(AdMediationLayer, ConsentLastsForTheRunOnly) {
  AdsRun r;
  AdMediation::instance().setUserConsent(true);
  EXPECT_TRUE(AdMediation::instance().userConsent());
  // The new runtime gets the same store, so a consent that had been saved there would come back;
  // it must not.
  r.start();  // the app starts again
  EXPECT_FALSE(AdMediation::instance().userConsent());
  EXPECT_FALSE(AdMediation::instance().isInitialized());
}

TEST(ConsentDialogTest, LinksOpenAddressesAndCloseRunsTheCallbackOnce) {
  AdsRun r;
  int closed = 0;
  ConsentDialog d;
  d.setTermsOfServiceLink("https://maker.test/terms/");
  d.setPrivacyPolicyLink("https://maker.test/apps-privacy-policy/");
  // The links are set before this call because the "dialog shown" event already names them.
  d.show([&] { ++closed; });
  ASSERT_NE(r.rt->scene()->find("ConsentDialog/Close"), nullptr);
  r.frames(1);
  TapUI({710, 540});
  TapUI({1210, 540});
  TapUI({100, 100});  // the cover takes a tap beside the buttons
  EXPECT_EQ(closed, 0);
  // Both taps come before the next frame, so the second reaches a dialog that is closed but not
  // yet cleared away. The callback must still run once, and the object is gone after one more
  // frame.
  TapUI({960, 290});
  TapUI({960, 290});
  EXPECT_EQ(closed, 1);
  r.frames(1);
  EXPECT_EQ(r.rt->scene()->find("ConsentDialog"), nullptr);
  EXPECT_EQ(r.events, (std::vector<std::string>{
                          "consent ConsentDialog: dialog shown (terms https://maker.test/terms/, privacy "
                          "https://maker.test/apps-privacy-policy/)",
                          "url https://maker.test/terms/: open requested",
                          "url https://maker.test/apps-privacy-policy/: open requested",
                          "consent ConsentDialog: dialog closed"}));
}

TEST(MakerSiteSetting, OnlyHttpsAddressesAreTaken) {
  struct Case {
    const char* value;
    bool ok;
    const char* kept;
  };
  // An accepted address loses a trailing slash but keeps its port and path. Refused are other
  // schemes, an empty host and spaces; the last case is quoted in the YAML, so its space is part
  // of the value.
  for (const Case& c : {Case{"https://maker.test", true, "https://maker.test"},
                        Case{"https://maker.test/", true, "https://maker.test"},
                        Case{"https://maker.test:8443/games", true, "https://maker.test:8443/games"},
                        Case{"http://maker.test", false, ""}, Case{"https://", false, ""},
                        Case{"ftp://maker.test", false, ""}, Case{"https://maker test", false, ""},
                        Case{"https:///path", false, ""}, Case{"\"https://a.test/x y\"", false, ""}}) {
    // One folder serves all cases in turn and is removed after each, so no case sees the files of
    // the one before.
    const auto root = std::filesystem::path(testing::TempDir()) / ("maker_site_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "build.yaml") << "scenes: [menu]\nmakerSite: " << c.value << "\n";
    std::ofstream(root / "scenes" / "menu.yaml") << "objects: []\n";
    Content content;
    Diagnostics d;
    // Accepted means loaded without a single diagnostic; a load that succeeds but complains counts
    // as refused.
    EXPECT_EQ(content.load(root, d) && d.empty(), c.ok) << c.value;
    if (c.ok) EXPECT_EQ(content.makerSite, c.kept);
    else {
      ASSERT_FALSE(d.empty()) << c.value;
      EXPECT_NE(d[0].message.find("makerSite expects an https address"), std::string::npos) << d[0].format();
      // makerSite stands on the second line of build.yaml, below the scene list.
      EXPECT_EQ(d[0].line, 2);
    }
    std::filesystem::remove_all(root);
  }
}
