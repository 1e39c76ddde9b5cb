#pragma once
// The main menu: its buttons and interstitial (MainMenuVelkor), the ad
// client's initialisation (AdsInitializer), the privacy-consent dialog shown
// until it was closed once (PolicyMenu), and a rewarded video asked for as soon
// as its object starts (ShowReward).
#include <optional>
#include <string>

#include "host/core/behaviour.hpp"
#include "host/platform/ads.hpp"
#include "host/platform/store.hpp"

namespace dread::game {

class MainMenuVelkor : public dread::Behaviour, public dread::AdsLoadListener, public dread::AdsShowListener {
 public:
  void awake() override;
  void PlayGame();
  void PauseGame();
  void ResumeGame();
  void QuitGame();
  void LoadAd();
  void ShowAd();

  void OnAdLoaded(const std::string& adUnitId) override;
  void OnAdFailedToLoad(const std::string& adUnitId, dread::AdsLoadError error, const std::string& message) override;
  void OnShowFailure(const std::string& adUnitId, dread::AdsShowError error, const std::string& message) override;
  void OnShowStart(const std::string& adUnitId) override;
  void OnShowClick(const std::string& adUnitId) override;
  void OnShowComplete(const std::string& adUnitId, dread::AdsShowCompletionState state) override;

  std::string _androidAdUnitId = "Interstitial_Android";
  std::string _iOsAdUnitId = "Interstitial_iOS";
  std::string _adUnitId;
};

class AdsInitializer : public dread::Behaviour, public dread::AdsInitializationListener {
 public:
  void awake() override;
  void InitializeAds();
  void OnInitializationComplete() override;
  void OnInitializationFailed(dread::AdsInitializationError error, const std::string& message) override;

  std::string _androidGameId;
  std::string _iOSGameId;
  bool _testMode = true;
  std::string _gameId;
};

class PolicyMenu : public dread::Behaviour {
 public:
  void start() override;
  void onMenuClosed();

  std::string policyKey = "policy";

 private:
  // policyKey interned: made again only when the name has changed since.
  const dread::PrefKey& policyPref();
  std::optional<dread::PrefKey> policyPref_;
};

class ShowReward : public dread::Behaviour {
 public:
  void start() override;
  void VideoComplete(bool completed);
};

}  // namespace dread::game
