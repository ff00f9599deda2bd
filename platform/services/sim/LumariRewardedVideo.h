// LumariRewardedVideo: the first ad network's single rewarded-video service.
//
// load(request, unit) asks for a video; after the configured latency the
// service raises "loaded" (or "failed to load" with the network's message when
// it has no fill). show() puts the loaded video on screen and raises "opening"
// and "started"; at the video's end it raises "rewarded" with the amount and
// type, and when the advert goes away "closed". A press on the creative raises
// "leaving the application". Events are raised on the network's worker thread
// and handled on the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/LumariAdRequest.h"
#include "platform/services/LumariEvent.h"

namespace eng {

class LumariAds;

class LumariRewardedVideo : public std::enable_shared_from_this<LumariRewardedVideo> {
 public:
  explicit LumariRewardedVideo(LumariAds& network) : network_(&network) {}

  LumariEvent<LumariEventArgs> OnAdLoaded;
  LumariEvent<LumariAdFailedToLoadEventArgs> OnAdFailedToLoad;
  LumariEvent<LumariEventArgs> OnAdOpening;
  LumariEvent<LumariEventArgs> OnAdStarted;
  LumariEvent<LumariReward> OnAdRewarded;
  LumariEvent<LumariEventArgs> OnAdClosed;
  LumariEvent<LumariEventArgs> OnAdLeavingApplication;

  void load(const LumariAdRequest& request, const std::string& unit_id);
  bool is_loaded() const { return loaded_; }
  void show();

  // Simulation state and controls (automation, dump).
  bool loading() const { return load_timer_ != 0; }
  bool on_screen() const;
  // Has a video loaded now ("loaded" follows), or drops the loaded one.
  void make_ready();
  void drop();
  const LumariAdRequest& last_request() const { return request_; }
  const std::string& unit_id() const { return unit_; }

 private:
  friend class LumariAds;
  void emit(std::function<void(LumariRewardedVideo&)> raise);

  LumariAds* network_;  // cleared when the network goes
  LumariAdRequest request_;
  std::string unit_;
  std::uint64_t load_timer_ = 0;
  bool loaded_ = false;
};

}  // namespace eng
