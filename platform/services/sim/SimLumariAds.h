// SimLumariAds: the first ad network, simulated. It keeps the single rewarded-video
// service, creates interstitials and banners, and owns the worker thread that
// raises their events and the screens that show them.
//
// Availability (fill) and latency per kind come from ServicesConfig. With its
// identifiers missing or malformed the network is not built: OffLumariAds
// stands in for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/services/LumariAds.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/sim/AdScreen.h"
#include "platform/services/sim/AdScript.h"
#include "platform/services/sim/SimLumariBanner.h"
#include "platform/services/sim/SimLumariInterstitial.h"
#include "platform/services/sim/SimLumariRewardedVideo.h"
#include "platform/services/sim/ProviderThread.h"

namespace eng {

class Log;
class MainQueue;

class SimLumariAds : public LumariAds {
 public:
  SimLumariAds(const ServicesConfig& config, Resources& resources, MainQueue& queue, Log& log, AdScript& script);
  ~SimLumariAds() override;
  SimLumariAds(const SimLumariAds&) = delete;
  SimLumariAds& operator=(const SimLumariAds&) = delete;

  // Starts the network; `on_done` is called on the main loop when it is ready.
  void initialize(std::function<void()> on_done) override;
  // The single rewarded-video service.
  std::shared_ptr<LumariRewardedVideo> rewarded_video() const override { return video_; }
  std::shared_ptr<LumariInterstitial> create_interstitial(const std::string& unit_id) override;
  std::shared_ptr<LumariBanner> create_banner(const std::string& unit_id, LumariAdSize size,
                                              LumariAdPosition position) override;
  // The simulated video service itself (automation, dump).
  const std::shared_ptr<SimLumariRewardedVideo>& video() const { return video_; }

  bool initialized() const { return initialized_; }

  // Simulation internals shared with the ad objects.
  const ServicesConfig& config() const { return config_; }
  ProviderThread& thread() { return thread_; }
  AdScreen& video_screen() { return video_screen_; }
  AdScreen& interstitial_screen() { return interstitial_screen_; }
  AdScript& script() { return script_; }
  Log& log() { return log_; }
  // The next video creative (ad_video_1..3.svg in turn), the interstitial's.
  Picture next_video_creative();
  Picture interstitial_creative();
  // Fill switches of the automation commands.
  void set_video_fill(bool on) { config_.lumari.video.available = on; }
  void set_interstitial_fill(bool on) { config_.lumari.interstitial.available = on; }
  // Ad objects made so far (still held by someone), newest last.
  std::shared_ptr<SimLumariInterstitial> latest_interstitial() const { return last_interstitial_.lock(); }
  std::shared_ptr<SimLumariBanner> latest_banner() const { return last_banner_.lock(); }
  // Every banner still held by someone, for drawing.
  std::vector<std::shared_ptr<SimLumariBanner>> banners() const;

 private:
  ServicesConfig config_;
  Resources& resources_;
  Log& log_;
  AdScript& script_;
  ProviderThread thread_;
  AdScreen video_screen_, interstitial_screen_;
  std::shared_ptr<SimLumariRewardedVideo> video_;
  std::vector<std::weak_ptr<SimLumariInterstitial>> interstitials_;
  std::vector<std::weak_ptr<SimLumariBanner>> banners_;
  std::weak_ptr<SimLumariInterstitial> last_interstitial_;
  std::weak_ptr<SimLumariBanner> last_banner_;
  bool initialized_ = false;
  int creative_ = 0;
};

}  // namespace eng
