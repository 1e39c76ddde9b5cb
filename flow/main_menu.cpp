/*
 * Runs the main menu together with its advertising and consent steps. The menu picks an ad unit
 * and requests the interstitial in awake, and its play button later shows that same unit.
 * Initialising the ad client, asking for consent and asking for a rewarded video are separate
 * behaviours that start themselves and share no members with the menu. Results from the ad
 * services come back through listener methods or callbacks, and most of those only write to the
 * log. Volume and time scale are global, so the menu's changes to them reach beyond its own scene.
 */
#include "flow/main_menu.hpp"

#include "host/core/registry.hpp"
#include "host/platform/consent.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace {
// An exact match on the platform name. Any other string counts as not iPhone, and both callers
// then take the Android identifier.
bool onIPhone() { return Application::platform() == "IPhonePlayer"; }
}  // namespace

// ---- MainMenuVelkor ------------------------------------------------------------------

// Volume and time scale come last: they undo what the previous scene's outcome
// screen left behind.
void MainMenuVelkor::awake() {
  // Must come before LoadAd, which reads _adUnitId; ShowAd later uses the same choice.
  _adUnitId = onIPhone() ? _iOsAdUnitId : _androidAdUnitId;
  LoadAd();
  AdMediation::instance().initialize();
  AudioListener::setVolume(1.0f);
  Time::setTimeScale(1.0f);
}

// The show's reports arrive later, so when this returns the game runs again
// whatever the ad does.
void MainMenuVelkor::PlayGame() {
  AudioListener::setVolume(0.0f);
  Time::setTimeScale(0.0f);
  Debug::Log("Interstitial: " + _adUnitId);
  ShowAd();
  AudioListener::setVolume(1.0f);
  Time::setTimeScale(1.0f);
}

// Writes fixed values and saves none, so pauses do not nest: after two calls, a single ResumeGame
// sets the game going again.
void MainMenuVelkor::PauseGame() {
  AudioListener::setVolume(0.0f);
  Time::setTimeScale(0.0f);
}

// Goes to full volume and normal speed, not to whatever values were in force when PauseGame was
// called.
void MainMenuVelkor::ResumeGame() {
  AudioListener::setVolume(1.0f);
  Time::setTimeScale(1.0f);
}

void MainMenuVelkor::QuitGame() { Application::Quit(); }

void MainMenuVelkor::LoadAd() {
  Debug::Log("Loading Ad: " + _adUnitId);
  // Passing this makes the object the load listener, so the outcome arrives in OnAdLoaded or
  // OnAdFailedToLoad.
  Advertisement::Load(_adUnitId, this);
}

void MainMenuVelkor::ShowAd() {
  Debug::Log("Showing Ad: " + _adUnitId);
  Advertisement::Show(_adUnitId, this);
}

// The listener interface calls for this method, but the menu does nothing on a successful load:
// PlayGame shows the ad without consulting any loaded flag.
void MainMenuVelkor::OnAdLoaded(const std::string&) {}
void MainMenuVelkor::OnAdFailedToLoad(const std::string& adUnitId, AdsLoadError error, const std::string& message) {
  Debug::Log("Error loading Ad Unit: " + adUnitId + " - " + errorName(error) + " - " + message);
}
// Only logs. There is no pause to undo here, because PlayGame restores volume and time itself
// without waiting for a report.
void MainMenuVelkor::OnShowFailure(const std::string& adUnitId, AdsShowError error, const std::string& message) {
  Debug::Log("Error showing Ad Unit " + adUnitId + ": " + errorName(error) + " - " + message);
}
void MainMenuVelkor::OnShowStart(const std::string&) {}
void MainMenuVelkor::OnShowClick(const std::string&) {}
void MainMenuVelkor::OnShowComplete(const std::string&, AdsShowCompletionState) {}

// ---- AdsInitializer ------------------------------------------------------------------

void AdsInitializer::awake() { InitializeAds(); }

void AdsInitializer::InitializeAds() {
  // Chosen anew on each call, since InitializeAds is also a registered operation and can run again
  // after awake.
  _gameId = onIPhone() ? _iOSGameId : _androidGameId;
  Advertisement::Initialize(_gameId, _testMode, this);
}

void AdsInitializer::OnInitializationComplete() { Debug::Log("Ads initialization complete."); }
void AdsInitializer::OnInitializationFailed(AdsInitializationError error, const std::string& message) {
  Debug::Log(std::string("Ads initialization failed: ") + errorName(error) + " - " + message);
}

// ---- PolicyMenu ----------------------------------------------------------------------

// Once the player has closed the dialog, later starts neither show it nor tell the mediation
// layer again: it keeps the consent it was told.
const PrefKey& PolicyMenu::policyPref() {
  // policyKey is a public field and may change after construction, so the cached key is checked by
  // name. If it goes from "policy" to "policy2", the next call builds a new PrefKey; with the name
  // unchanged the cached one is returned. The reference points into policyPref_, so do not keep it
  // across a change of name.
  if (!policyPref_ || policyPref_->name() != policyKey) policyPref_.emplace(policyKey);
  return *policyPref_;
}

void PolicyMenu::start() {
  // Only a stored value of exactly 1 skips the dialog; anything else shows it.
  if (Prefs::GetInt(policyPref()) == 1) return;
  ConsentDialog dialog;
  dialog.setTermsOfServiceLink(Application::makerSite() + "/terms/");
  dialog.setPrivacyPolicyLink(Application::makerSite() + "/apps-privacy-policy/");
  // The callback captures a Ref to this behaviour instead of a bare pointer, and runs when the
  // player closes the dialog.
  dialog.show([self = Ref<PolicyMenu>(this)] { self->onMenuClosed(); });
}

void PolicyMenu::onMenuClosed() {
  // The mediation layer is told before the key is stored. Once the key holds 1, start returns
  // early and will not lead here again, so the consent must have been passed on by then.
  AdMediation::instance().setUserConsent(true);
  Debug::Log("Privacy Accepted");
  Prefs::SetInt(policyPref(), 1);
}

// ---- ShowReward ----------------------------------------------------------------------

void ShowReward::start() {
  AdMediation::instance().showRewardedVideo([self = Ref<ShowReward>(this)](bool completed) { self->VideoComplete(completed); });
}

// No reward is granted.
void ShowReward::VideoComplete(bool) {}

DREAD_REGISTER(MainMenuVelkor) {
  // _adUnitId is registered as state and not as a field because awake overwrites it; to change the
  // unit, set one of the two platform fields.
  r.field(DREAD_NAMED(MainMenuVelkor, _androidAdUnitId).help("ad unit of the interstitial on Android"))
      .field(DREAD_NAMED(MainMenuVelkor, _iOsAdUnitId).help("ad unit of the interstitial on the iPhone platform"))
      .state(DREAD_NAMED(MainMenuVelkor, _adUnitId).help("the ad unit in use, chosen when the behaviour is created"))
      .op(DREAD_NAMED(MainMenuVelkor, PlayGame))
      .op(DREAD_NAMED(MainMenuVelkor, PauseGame))
      .op(DREAD_NAMED(MainMenuVelkor, ResumeGame))
      .op(DREAD_NAMED(MainMenuVelkor, QuitGame))
      .op(DREAD_NAMED(MainMenuVelkor, LoadAd))
      .op(DREAD_NAMED(MainMenuVelkor, ShowAd));
}
DREAD_DESCRIBE(MainMenuVelkor, "The main menu's buttons (play, levels, quit) and its interstitial advertisement.")
DREAD_REGISTER(AdsInitializer) {
  r.field(DREAD_NAMED(AdsInitializer, _androidGameId).help("the ad network's identifier of the game on Android"))
      .field(DREAD_NAMED(AdsInitializer, _iOSGameId).help("the ad network's identifier of the game on the iPhone platform"))
      .field(DREAD_NAMED(AdsInitializer, _testMode).help("passed to the client's initialisation as its test-mode flag"))
      .state(DREAD_NAMED(AdsInitializer, _gameId).help("the identifier in use, chosen at initialisation"))
      .op(DREAD_NAMED(AdsInitializer, InitializeAds));
}
DREAD_DESCRIBE(AdsInitializer, "Initialises the advertisement network client when the scene starts.")
DREAD_REGISTER(PolicyMenu) {
  // Changing policyKey makes the dialog appear again for players who closed it under the old key,
  // unless the new key already holds 1.
  r.field(DREAD_NAMED(PolicyMenu, policyKey).help("the store key that records the dialog was closed")).op(DREAD_NAMED(PolicyMenu, onMenuClosed))
      .makesObjects("ConsentDialog");  // the consent dialog and its buttons
}
DREAD_DESCRIBE(PolicyMenu, "Shows the privacy-consent dialog until the player has closed it once; closing it tells the ad mediation layer the player's consent.")
DREAD_REGISTER(ShowReward) { r.op(DREAD_NAMED(ShowReward, VideoComplete)); }
DREAD_DESCRIBE(ShowReward, "Asks for a rewarded video as soon as its object starts.")

}  // namespace dread::game
