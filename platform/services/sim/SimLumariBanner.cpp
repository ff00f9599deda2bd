/*
 * Answers a banner's load request after a delay, through a timer that updates loaded_ and an event
 * that then calls the handlers.
 */
#include "platform/services/sim/SimLumariBanner.h"

#include "platform/services/sim/SimLumariAds.h"

namespace eng {

void SimLumariBanner::emit(std::function<void(SimLumariBanner&)> raise) {
  if (!network_) return;
  std::weak_ptr<SimLumariBanner> weak = weak_from_this();
  network_->thread().after(0, [weak, raise = std::move(raise)]() -> ProviderThread::Event {
    auto self = weak.lock();
    if (!self) return {};
    return [self, raise] { raise(*self); };
  });
}

void SimLumariBanner::load(const LumariAdRequest&) {
  if (!network_ || load_timer_ != 0) return;
  // The weak pointer lets the banner go away while the timer runs; the event then holds a strong
  // one until its handlers have run.
  std::weak_ptr<SimLumariBanner> weak = weak_from_this();
  load_timer_ =
      network_->thread().after(network_->config().lumari.banner.load_seconds, [weak]() -> ProviderThread::Event {
        auto self = weak.lock();
        if (!self || !self->network_) return {};
        self->load_timer_ = 0;
        if (self->network_->config().lumari.banner.available) {
          self->loaded_ = true;
          return [self] { self->OnAdLoaded.raise(self.get(), {}); };
        }
        // loaded_ keeps its value, so a banner loaded earlier stays loaded after a failed reload.
        return [self] { self->OnAdFailedToLoad.raise(self.get(), {"No fill"}); };
      });
}

}  // namespace eng
