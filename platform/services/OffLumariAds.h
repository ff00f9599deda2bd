// OffLumariAds: the first ad network when the configuration switches it off
// (its identifiers missing or malformed). It is chosen once, where the
// providers are built, and does nothing: initialize() never calls back, the
// video and the interstitials never load, banners never load and so are never
// drawn. The ad objects it hands out keep only what a caller can see of them
// (a banner remembers whether it was asked to show), so the game reaches it
// exactly as it reaches a working network.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/LumariAds.h"

namespace eng {

class OffLumariAds : public LumariAds {
 public:
  // The banner as handed out: it records show() and hide() and nothing loads.
  class Banner : public LumariBanner {
   public:
    void load(const LumariAdRequest&) override {}
    void show() override { shown_ = true; }
    void hide() override { shown_ = false; }
    bool shown() const { return shown_; }

   private:
    bool shown_ = false;
  };

  OffLumariAds();

  void initialize(std::function<void()>) override {}
  std::shared_ptr<LumariRewardedVideo> rewarded_video() const override { return video_; }
  std::shared_ptr<LumariInterstitial> create_interstitial(const std::string& unit_id) override;
  std::shared_ptr<LumariBanner> create_banner(const std::string& unit_id, LumariAdSize size,
                                              LumariAdPosition position) override;

  // The newest interstitial and banner still held by someone (for the dump).
  std::shared_ptr<LumariInterstitial> latest_interstitial() const { return last_interstitial_.lock(); }
  std::shared_ptr<Banner> latest_banner() const { return last_banner_.lock(); }

 private:
  std::shared_ptr<LumariRewardedVideo> video_;
  std::weak_ptr<LumariInterstitial> last_interstitial_;
  std::weak_ptr<Banner> last_banner_;
};

}  // namespace eng
