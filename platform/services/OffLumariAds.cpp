/*
 * Supplies ads that stay unloaded: the two file-local classes ignore load() and show(). One video
 * object is made with the provider and shared by its callers, while each create call makes a new
 * ad.
 */
#include "platform/services/OffLumariAds.h"

namespace eng {

namespace {

class OffVideo : public LumariRewardedVideo {
 public:
  void load(const LumariAdRequest&, const std::string&) override {}
  bool is_loaded() const override { return false; }
  void show() override {}
};

class OffInterstitial : public LumariInterstitial {
 public:
  void load(const LumariAdRequest&) override {}
  bool is_loaded() const override { return false; }
  void show() override {}
};

}  // namespace

OffLumariAds::OffLumariAds() : video_(std::make_shared<OffVideo>()) {}

std::shared_ptr<LumariInterstitial> OffLumariAds::create_interstitial(const std::string&) {
  auto ad = std::make_shared<OffInterstitial>();
  // Held weakly, so the caller alone decides how long the ad lives.
  last_interstitial_ = ad;
  return ad;
}

std::shared_ptr<LumariBanner> OffLumariAds::create_banner(const std::string&, LumariAdSize, LumariAdPosition) {
  auto banner = std::make_shared<Banner>();
  last_banner_ = banner;
  return banner;
}

}  // namespace eng
