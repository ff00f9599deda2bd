// LumariAds: the first ad network as the game reaches it. It keeps the single
// rewarded-video service and creates interstitials and banners; initialize()
// calls back on the main loop once the network is ready. The simulated
// network is sim/SimLumariAds.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/LumariBanner.h"
#include "platform/services/LumariInterstitial.h"
#include "platform/services/LumariRewardedVideo.h"

namespace eng {

class LumariAds {
 public:
  virtual ~LumariAds() = default;

  // Starts the network; `on_done` is called on the main loop when it is ready.
  virtual void initialize(std::function<void()> on_done) = 0;
  // The single rewarded-video service.
  virtual std::shared_ptr<LumariRewardedVideo> rewarded_video() const = 0;
  virtual std::shared_ptr<LumariInterstitial> create_interstitial(const std::string& unit_id) = 0;
  virtual std::shared_ptr<LumariBanner> create_banner(const std::string& unit_id, LumariAdSize size,
                                                      LumariAdPosition position) = 0;
};

}  // namespace eng
