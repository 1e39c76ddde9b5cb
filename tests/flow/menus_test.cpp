// The menus on scenes made in code: the order of the main menu's and the
// pause menu's creation steps, consent told to the mediation layer, a consent
// dialog that outlives its menu, the cursor reset and a pause panel that the
// scene forgot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/main_menu.hpp"
#include "flow/menu_buttons.hpp"
#include "flow/pause_menu.hpp"
#include "host/core/scene.hpp"
#include "host/platform/ads.hpp"
#include "host/platform/consent.hpp"
#include "tests/support/world.hpp"
#include "host/runtime.hpp"

using namespace dread;
using namespace dread::game;

namespace {

// One run with a journal of the steps the menus take, in the order they happen.
struct MenuRun : test::World {
  std::vector<std::string> journal;
  MenuRun()
      : test::World(test::ContentFiles{.scenes = {{"level0", ""}, {"level1", ""}}, .build = "makerSite: https://maker.test/\n"}) {
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "scene" || e.kind == "text" || e.kind == "active" || e.kind == "enabled") return;
      journal.push_back(e.kind + (e.subject.empty() ? "" : " " + e.subject) + ": " + e.detail);
    });
    store.observeWrites([this](std::string_view key, const PrefValue&, bool) { journal.push_back("write " + std::string(key)); });
  }
  // Starts a scene whose objects `build` makes, after the previous scene left time and sound at 0.
  template <class F>
  void start(F&& build) {
    rt.setTimeScale(0.0f);
    rt.setListenerVolume(0.0f);
    auto s = std::make_unique<Scene>("level0", 0);
    build(*s);
    journal.clear();
    rt.startScene(std::move(s));
  }
};

}  // namespace

TEST(MainMenuVelkorTest, CreationLoadsTheAdThenInitialisesAndResetsTimeAndVolume) {
  MenuRun r;
  r.start([](Scene& s) { s.createObject("Menu").add<MainMenuVelkor>(); });
  EXPECT_EQ(r.journal, (std::vector<std::string>{"log: Loading Ad: Interstitial_Android",
                                                 "ads Interstitial_Android: load requested",
                                                 "ads mediation: initialise requested", "volume: 1", "timescale: 1"}));
}

TEST(PauseMenuTest, CreationResetsTimeAndVolumeThenAsksForTheInterstitial) {
  MenuRun r;
  r.start([](Scene& s) { s.createObject("PauseMenu").add<PauseMenu>(); });
  EXPECT_EQ(r.journal, (std::vector<std::string>{"volume: 1", "timescale: 1", "ads mediation: interstitial requested",
                                                 "log: Showing the mediation interstitial"}));
}

// A missing pause panel stops the pause after its first step, with one line;
// the time scale is left running and the next frame goes on.
TEST(PauseMenuTest, AMissingPanelStopsThePauseAtThatStep) {
  MenuRun r;
  PauseMenu* menu = nullptr;
  r.start([&](Scene& s) { menu = &s.createObject("PauseMenu").add<PauseMenu>(); });
  r.rt.input().pressKey(KeyCode::Escape);
  r.rt.frame();
  EXPECT_TRUE(menu->isPaused);
  EXPECT_EQ(r.rt.time.timeScale, 1.0f);
  int missing = 0;
  for (auto& line : r.journal) missing += line.find("pauseMenu") != std::string::npos;
  EXPECT_EQ(missing, 1);
}

// A stored consent: later starts neither show the dialog nor tell the mediation layer again,
// whether its stand-in holds the consent (an earlier run told it) or not (a fresh install).
TEST(PolicyMenuTest, StoredConsentNeitherShowsTheDialogNorTellsAgain) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "the mediation layer holds consent" : "a fresh mediation layer");
    MenuRun r;
    r.store.SetInt("policy", 1);
    AdMediation::instance().keepConsentIn({}, held);
    r.journal.clear();
    r.start([](Scene& s) { s.createObject("Policy").add<PolicyMenu>(); });
    r.rt.frame();
    r.rt.frame();
    EXPECT_EQ(AdMediation::instance().userConsent(), held);
    EXPECT_EQ(r.rt.scene()->find("ConsentDialog"), nullptr);
    EXPECT_EQ(r.journal, std::vector<std::string>{}) << "no call to the mediation layer";
  }
}

TEST(PolicyMenuTest, ClosingTellsConsentThenLogsThenStores) {
  MenuRun r;
  r.start([](Scene& s) { s.createObject("Policy").add<PolicyMenu>().policyKey = "consentGiven"; });
  r.rt.frame();
  auto* view = r.rt.scene()->find("ConsentDialog")->get<ConsentDialogView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->termsOfServiceLink, "https://maker.test/terms/");
  EXPECT_EQ(view->privacyPolicyLink, "https://maker.test/apps-privacy-policy/");
  r.journal.clear();
  view->Close();
  EXPECT_EQ(r.journal, (std::vector<std::string>{"consent ConsentDialog: dialog closed", "ads mediation: user consent true",
                                                 "log: Privacy Accepted", "write consentGiven"}));
  EXPECT_EQ(r.store.GetInt("consentGiven"), 1);
}

// The key is read when it is used: one renamed while the dialog is open (a playtest's set step)
// gets the write, not the name the menu started with.
TEST(PolicyMenuTest, AKeyRenamedWhileTheDialogIsOpenGetsTheWrite) {
  MenuRun r;
  PolicyMenu* menu = nullptr;
  r.start([&](Scene& s) { menu = &s.createObject("Policy").add<PolicyMenu>(); });
  r.rt.frame();
  menu->policyKey = "consentRenamed";
  auto* dialog = r.rt.scene()->find("ConsentDialog");
  ASSERT_NE(dialog, nullptr);
  dialog->get<ConsentDialogView>()->Close();
  EXPECT_FALSE(r.store.HasKey("policy"));
  EXPECT_EQ(r.store.GetInt("consentRenamed"), 1);
}

TEST(PolicyMenuTest, ADialogThatOutlivesItsMenuClosesWithoutStoring) {
  MenuRun r;
  PolicyMenu* menu = nullptr;
  r.start([&](Scene& s) { menu = &s.createObject("Policy").add<PolicyMenu>(); });
  r.rt.frame();
  r.rt.destroy(menu->gameObject());
  r.rt.frame();
  auto* view = r.rt.scene()->find("ConsentDialog")->get<ConsentDialogView>();
  r.journal.clear();
  view->Close();
  EXPECT_FALSE(r.store.HasKey("policy"));
  ASSERT_EQ(r.journal.size(), 2u);
  EXPECT_NE(r.journal[1].find("Missing reference"), std::string::npos) << r.journal[1];
}

TEST(MouseUnlockTest, FreesAndShowsTheCursorBeforeTheFirstFrame) {
  MenuRun r;
  r.rt.input().setCursor(true, false);
  r.start([](Scene& s) { s.createObject("Screen").add<mouseUnlock>(); });
  r.rt.frame();
  EXPECT_FALSE(r.rt.input().cursorLocked());
  EXPECT_TRUE(r.rt.input().cursorVisible());
  EXPECT_EQ(r.journal, (std::vector<std::string>{"cursor: free, visible"}));
}
