// SimLumariRewardedVideo: the first ad network's single rewarded-video service.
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

#include "platform/services/LumariRewardedVideo.h"

namespace eng {

class SimLumariAds;

class SimLumariRewardedVideo : public LumariRewardedVideo, public std::enable_shared_from_this<SimLumariRewardedVideo> {
 public:
  explicit SimLumariRewardedVideo(SimLumariAds& network) : network_(&network) {}


  void load(const LumariAdRequest& request, const std::string& unit_id) override;
  bool is_loaded() const override { return loaded_; }
  void show() override;

  // Simulation state and controls (automation, dump).
  bool loading() const { return load_timer_ != 0; }
  bool on_screen() const;
  // Has a video loaded now ("loaded" follows), or drops the loaded one.
  void make_ready();
  void drop();
  const LumariAdRequest& last_request() const { return request_; }
  const std::string& unit_id() const { return unit_; }

 private:
  friend class SimLumariAds;
  void emit(std::function<void(SimLumariRewardedVideo&)> raise);

  SimLumariAds* network_;  // cleared when the network goes
  LumariAdRequest request_;
  std::string unit_;
  std::uint64_t load_timer_ = 0;
  bool loaded_ = false;
};

}  // namespace eng
