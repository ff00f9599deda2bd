// LumariRewardedVideo: the first ad network's single rewarded-video service as
// the game reaches it.
//
// load(request, unit) asks for a video; later the service raises "loaded" (or
// "failed to load" with the network's message). show() puts the loaded video
// on screen and raises "opening" and "started"; at the video's end it raises
// "rewarded" with the amount and type, and when the advert goes away "closed".
// A press on the creative raises "leaving the application". Handlers run on
// the main loop. The simulated service is sim/SimLumariRewardedVideo.
#pragma once

#include <string>

#include "platform/services/LumariAdRequest.h"
#include "platform/services/LumariEvent.h"

namespace eng {

class LumariRewardedVideo {
 public:
  virtual ~LumariRewardedVideo() = default;

  LumariEvent<LumariEventArgs> OnAdLoaded;
  LumariEvent<LumariAdFailedToLoadEventArgs> OnAdFailedToLoad;
  LumariEvent<LumariEventArgs> OnAdOpening;
  LumariEvent<LumariEventArgs> OnAdStarted;
  LumariEvent<LumariReward> OnAdRewarded;
  LumariEvent<LumariEventArgs> OnAdClosed;
  LumariEvent<LumariEventArgs> OnAdLeavingApplication;

  virtual void load(const LumariAdRequest& request, const std::string& unit_id) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
};

}  // namespace eng
