// OrbelinSdk: the one place where the game meets its two ad networks: a bottom
// banner, interstitials between screens, and rewarded videos that may carry a
// purpose (500 continues the crashed ride, 1000 earns 100 coins in the shop).
// Its object survives scene loads; network events reach it on the main loop.
//
// A purpose is granted only by the answer to the video this object asked for:
// each shown video starts with no reward earned, and a purpose whose video
// cannot be shown at all is ended at once as unwatched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Reflect.h"
#include "platform/services/LumariAdRequest.h"
#include "platform/services/LumariBanner.h"
#include "platform/services/LumariEvent.h"
#include "platform/services/LumariInterstitial.h"
#include "platform/services/LumariRewardedVideo.h"
#include "platform/services/VireoAds.h"
#include "mediation/VideoPurpose.h"

class PurposeReceiver;

class OrbelinSdk : public eng::Behaviour<OrbelinSdk> {
 public:
  OrbelinSdk();
  ~OrbelinSdk() override;

  // The first network's single rewarded-video service, the current
  // interstitial and the banner (of the engine on this thread).
  static inline thread_local std::shared_ptr<eng::LumariRewardedVideo> rewardBasedVideo;
  static inline thread_local std::shared_ptr<eng::LumariInterstitial> interstitial;
  static inline thread_local std::shared_ptr<eng::LumariBanner> bannerView;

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
  // The same answer without the availability log line, for looks that follow
  // it on every frame.
  bool video_ready_quietly();
  // Shows a rewarded video without setting a purpose.
  void ShowOrbelinVideoAds();
  // Records the purpose code, then shows a rewarded video.
  void ShowOrbelinVideoAdsToContinue(std::int32_t a);

  // Banner events.
  void HandleAdLoaded(const void* sender, const eng::LumariEventArgs& args);
  void HandleAdOpened(const void* sender, const eng::LumariEventArgs& args);
  void HandleAdFailedToLoad(const void* sender, const eng::LumariAdFailedToLoadEventArgs& args);
  void HandleAdClosed(const void* sender, const eng::LumariEventArgs& args);
  void HandleAdLeftApplication(const void* sender, const eng::LumariEventArgs& args);
  // Interstitial events.
  void HandleInterstitialLoaded(const void* sender, const eng::LumariEventArgs& args);
  void HandleInterstitialFailedToLoad(const void* sender, const eng::LumariAdFailedToLoadEventArgs& args);
  void HandleInterstitialOpened(const void* sender, const eng::LumariEventArgs& args);
  void HandleInterstitialClosed(const void* sender, const eng::LumariEventArgs& args);
  void HandleInterstitialLeftApplication(const void* sender, const eng::LumariEventArgs& args);
  // Rewarded-video events.
  void HandleRewardBasedVideoLoaded(const void* sender, const eng::LumariEventArgs& args);
  void HandleRewardBasedVideoFailedToLoad(const void* sender, const eng::LumariAdFailedToLoadEventArgs& args);
  void HandleRewardBasedVideoOpened(const void* sender, const eng::LumariEventArgs& args);
  void HandleRewardBasedVideoStarted(const void* sender, const eng::LumariEventArgs& args);
  void HandleRewardBasedVideoRewarded(const void* sender, const eng::LumariReward& args);
  void HandleRewardBasedVideoClosed(const void* sender, const eng::LumariEventArgs& args);
  void HandleRewardBasedVideoLeftApplication(const void* sender, const eng::LumariEventArgs& args);

  void on_wake() override;
  void on_create() override;
  void on_destroy() override;

  static void reflect(eng::ClassBuilder<OrbelinSdk>& c);

  // Who carries out a purpose (continue_ride, shop_coins) while it exists:
  // the ride and the shop set themselves as they start and clear themselves as
  // they go; clearing takes off only the receiver that is set.
  static void set_receiver(purpose::Code code, PurposeReceiver* receiver);
  static void clear_receiver(purpose::Code code, const PurposeReceiver* receiver);

  // The implementation's state lives behind this pointer (see OrbelinSdk.cpp).
  struct State;

 private:
  eng::LumariAdRequest CreateAdRequest();
  void RequestBanner();
  bool isLumariVideoAvailable();
  void ShowLumariVideo();
  bool isVireoAdsAvailable();
  void ShowVireoRewardedAd();
  void HandleShowResult(eng::VireoShowResult result);
  void WatchVideoSuccesfull();
  void PurchaseSamosaSuccessful();
  // Shows a rewarded video from either network; false when none could be shown.
  bool show_rewarded_video();
  // Runs the purpose routine of `video` (no routine for other codes).
  void run_purpose();
  void unsubscribe_all();

  std::int32_t video = 0;
  bool isVideoOver = false;
  std::string gameId;
  std::unique_ptr<State> state_;
  friend struct State;
};

// Between-screens advertisement: the loaded interstitial, else a rewarded video
// without a reward, else nothing (also when there is no mediation object).
void show_between_screens_advert();
