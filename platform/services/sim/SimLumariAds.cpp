/*
 * Builds the ad objects and gives them the worker, settings, creatives and screens they share. The
 * network holds the rewarded video itself, while interstitials and banners are tracked through
 * weak pointers and live only as long as someone else holds them. Ads reach back through network_,
 * which the destructor clears.
 */
#include "platform/services/sim/SimLumariAds.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace eng {

namespace {
template <class T>
void prune(std::vector<std::weak_ptr<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& w) { return w.expired(); }), v.end());
}
}  // namespace

SimLumariAds::SimLumariAds(const ServicesConfig& config, Resources& resources, MainQueue& queue, Log& log,
                           AdScript& script)
    : config_(config),
      resources_(resources),
      log_(log),
      script_(script),
      thread_("Lumari", queue, log),
      video_(std::make_shared<SimLumariRewardedVideo>(*this)) {}

SimLumariAds::~SimLumariAds() {
  // Stopping comes first because pending timers may capture this or use network_; they are
  // discarded before the pointers are cleared.
  thread_.stop();
  // Ad objects still held elsewhere no longer reach the network.
  video_->network_ = nullptr;
  for (auto& w : interstitials_)
    if (auto a = w.lock()) a->network_ = nullptr;
  for (auto& w : banners_)
    if (auto b = w.lock()) b->network_ = nullptr;
}

void SimLumariAds::initialize(std::function<void()> on_done) {
  // initialized_ turns true when the timer fires, before on_done runs from the main queue. An
  // empty on_done gives an empty event, which is not raised.
  thread_.after(config_.lumari.init_seconds, [this, on_done = std::move(on_done)]() -> ProviderThread::Event {
    initialized_ = true;
    return on_done;
  });
}

std::shared_ptr<LumariInterstitial> SimLumariAds::create_interstitial(const std::string& unit_id) {
  auto ad = std::make_shared<SimLumariInterstitial>(*this, unit_id);
  // Removing expired entries at each creation keeps the list from growing with ads nobody holds.
  prune(interstitials_);
  interstitials_.push_back(ad);
  last_interstitial_ = ad;
  return ad;
}

std::shared_ptr<LumariBanner> SimLumariAds::create_banner(const std::string& unit_id, LumariAdSize size,
                                                          LumariAdPosition position) {
  auto banner = std::make_shared<SimLumariBanner>(*this, unit_id, size, position);
  prune(banners_);
  banners_.push_back(banner);
  last_banner_ = banner;
  return banner;
}

std::vector<std::shared_ptr<SimLumariBanner>> SimLumariAds::banners() const {
  std::vector<std::shared_ptr<SimLumariBanner>> out;
  for (const auto& w : banners_)
    if (auto b = w.lock()) out.push_back(std::move(b));
  return out;
}

Picture SimLumariAds::next_video_creative() {
  // Starting from 0 this gives 1, 2, 3 and then 1 again, as 3 % 3 + 1 is 1.
  creative_ = creative_ % 3 + 1;
  return resources_.picture("ad_video_" + std::to_string(creative_) + ".svg");
}

Picture SimLumariAds::interstitial_creative() { return resources_.picture("ad_interstitial.svg"); }

}  // namespace eng
