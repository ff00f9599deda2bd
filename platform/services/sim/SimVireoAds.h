// SimVireoAds: the second ad network, simulated: rewarded videos by placement.
//
// initialize(game id, test mode) starts loading; once loaded the network is
// ready for its default placement and, when configured, for "rewardedVideo".
// show(placement, callback) plays the video as a full-screen advert and answers
// failed, skipped (closed before the end) or finished; the answer is raised on
// the network's worker thread and handled on the main loop. After each show the
// next video loads after the configured latency.
#pragma once

#include <functional>
#include <string>

#include "platform/services/ServicesConfig.h"
#include "platform/services/VireoAds.h"
#include "platform/services/sim/AdScreen.h"
#include "platform/services/sim/AdScript.h"
#include "platform/services/sim/ProviderThread.h"

namespace eng {

class Log;
class MainQueue;
class Resources;

class SimVireoAds : public VireoAds {
 public:
  SimVireoAds(const ServicesConfig& config, Resources& resources, MainQueue& queue, Log& log, AdScript& script);
  ~SimVireoAds() override;
  SimVireoAds(const SimVireoAds&) = delete;
  SimVireoAds& operator=(const SimVireoAds&) = delete;

  void initialize(const std::string& game_id, bool test_mode) override;
  // Ready for the default placement.
  bool is_ready() const override { return ready_; }
  // Ready for a named placement.
  bool is_ready(const std::string& placement) const override;
  void show(const std::string& placement, ResultCallback on_result) override;

  // Simulation state and controls.
  bool initialized() const { return initialized_; }
  bool test_mode() const { return test_mode_; }
  bool loading() const { return load_timer_ != 0; }
  bool on_screen() const { return screen_.showing(); }
  AdScreen& screen() { return screen_; }
  ProviderThread& thread() { return thread_; }
  // Switches the fill; on makes a video ready now, off drops it.
  void set_fill(bool on);

 private:
  void load();
  void answer(ResultCallback cb, VireoShowResult r);

  ServicesConfig config_;
  Resources& resources_;
  AdScript& script_;
  ProviderThread thread_;
  AdScreen screen_;
  std::uint64_t load_timer_ = 0;
  bool initialized_ = false;
  bool test_mode_ = false;
  bool ready_ = false;
};

}  // namespace eng
