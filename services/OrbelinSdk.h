// OrbelinSdk: the one place where the game meets its two ad networks: a bottom
// banner, interstitials between screens, and rewarded videos that may carry a
// purpose (500 continues the crashed ride, 1000 earns 100 coins in the shop).
// Its object survives scene loads; network events reach it on the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Registry.h"

class OrbelinSdk : public eng::Behaviour<OrbelinSdk> {
 public:
  // True when the interstitial exists and has finished loading.
  bool IsReady();
  // Shows the loaded interstitial, else logs "Interstitial is not ready yet.".
  void ShowInterstitial();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void ShowBannerAds();
  void HideBannerAds();
  // A rewarded video can be shown now by either network.
  bool isOrbelinAdsVideoAvailable();
  // Shows a rewarded video without setting a purpose.
  void ShowOrbelinVideoAds();
  // Records the purpose code, then shows a rewarded video.
  void ShowOrbelinVideoAdsToContinue(std::int32_t a);

  void on_wake() override;
  void on_create() override;
  void on_destroy() override;

  static void reflect(eng::ClassBuilder<OrbelinSdk>& c);

  // The implementation's state lives behind this pointer (see OrbelinSdk.cpp).
  struct State;

 private:
  std::int32_t video = 0;
  bool isVideoOver = false;
  std::string gameId;
  State* state_ = nullptr;
  friend struct State;
};

// Between-screens advertisement: the loaded interstitial, else a rewarded video
// without a reward, else nothing (also when there is no mediation object).
void show_between_screens_advert();
