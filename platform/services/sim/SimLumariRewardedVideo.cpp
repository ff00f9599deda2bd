#include "platform/services/sim/SimLumariRewardedVideo.h"

#include "platform/services/sim/SimLumariAds.h"

namespace eng {

void SimLumariRewardedVideo::emit(std::function<void(SimLumariRewardedVideo&)> raise) {
  if (!network_) return;
  std::weak_ptr<SimLumariRewardedVideo> weak = weak_from_this();
  network_->thread().after(0, [weak, raise = std::move(raise)]() -> ProviderThread::Event {
    auto self = weak.lock();
    if (!self) return {};
    return [self, raise] { raise(*self); };
  });
}

void SimLumariRewardedVideo::load(const LumariAdRequest& request, const std::string& unit_id) {
  if (!network_) return;
  request_ = request;
  unit_ = unit_id;
  if (loaded_ || load_timer_ != 0) return;  // one video at a time
  std::weak_ptr<SimLumariRewardedVideo> weak = weak_from_this();
  load_timer_ =
      network_->thread().after(network_->config().lumari.video.load_seconds, [weak]() -> ProviderThread::Event {
        auto self = weak.lock();
        if (!self || !self->network_) return {};
        self->load_timer_ = 0;
        if (self->network_->config().lumari.video.available) {
          self->loaded_ = true;
          return [self] { self->OnAdLoaded.raise(self.get(), {}); };
        }
        return [self] { self->OnAdFailedToLoad.raise(self.get(), {"No fill"}); };
      });
}

bool SimLumariRewardedVideo::on_screen() const { return network_ && network_->video_screen().showing(); }

void SimLumariRewardedVideo::show() {
  if (!network_ || !loaded_ || on_screen()) return;
  loaded_ = false;
  const ServicesConfig& c = network_->config();
  const AdOutcome plan = network_->script().take();
  std::weak_ptr<SimLumariRewardedVideo> weak = weak_from_this();
  emit([](SimLumariRewardedVideo& v) { v.OnAdOpening.raise(&v, {}); });
  emit([](SimLumariRewardedVideo& v) { v.OnAdStarted.raise(&v, {}); });
  AdScreen::Hooks hooks;
  hooks.on_end = [weak, reward = LumariReward{c.lumari.reward_amount, c.lumari.reward_type}] {
    if (auto self = weak.lock()) self->emit([reward](SimLumariRewardedVideo& v) { v.OnAdRewarded.raise(&v, reward); });
  };
  hooks.on_close = [weak](bool) {
    if (auto self = weak.lock()) self->emit([](SimLumariRewardedVideo& v) { v.OnAdClosed.raise(&v, {}); });
  };
  hooks.on_click = [weak] {
    if (auto self = weak.lock()) self->emit([](SimLumariRewardedVideo& v) { v.OnAdLeavingApplication.raise(&v, {}); });
  };
  network_->video_screen().open(AdScreen::Kind::video, network_->next_video_creative(), c.lumari.play_seconds,
                                c.auto_close_seconds,
                                plan == AdOutcome::watch ? AdScreen::Plan::watch : AdScreen::Plan::close_early,
                                std::move(hooks));
}

void SimLumariRewardedVideo::make_ready() {
  if (!network_) return;
  // The pending load must not answer too, or loaded would be raised a second time.
  if (load_timer_ != 0) network_->thread().cancel(std::exchange(load_timer_, 0));
  if (loaded_) return;
  loaded_ = true;
  emit([](SimLumariRewardedVideo& v) { v.OnAdLoaded.raise(&v, {}); });
}

void SimLumariRewardedVideo::drop() { loaded_ = false; }

}  // namespace eng
