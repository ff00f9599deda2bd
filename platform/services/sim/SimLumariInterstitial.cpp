#include "platform/services/sim/SimLumariInterstitial.h"

#include "platform/services/sim/SimLumariAds.h"

namespace eng {

// The queued task holds the advert weakly, so one released in the meantime raises nothing. The
// returned handler holds it strongly, which keeps it alive until the handler has run.
void SimLumariInterstitial::emit(std::function<void(SimLumariInterstitial&)> raise) {
  if (!network_) return;
  std::weak_ptr<SimLumariInterstitial> weak = weak_from_this();
  network_->thread().after(0, [weak, raise = std::move(raise)]() -> ProviderThread::Event {
    auto self = weak.lock();
    if (!self) return {};
    return [self, raise] { raise(*self); };
  });
}

void SimLumariInterstitial::load(const LumariAdRequest& request) {
  if (!network_) return;
  request_ = request;
  if (loaded_ || load_timer_ != 0) return;
  std::weak_ptr<SimLumariInterstitial> weak = weak_from_this();
  load_timer_ =
      network_->thread().after(network_->config().lumari.interstitial.load_seconds, [weak]() -> ProviderThread::Event {
        auto self = weak.lock();
        if (!self || !self->network_) return {};
        self->load_timer_ = 0;
        if (self->network_->config().lumari.interstitial.available) {
          self->loaded_ = true;
          return [self] { self->OnAdLoaded.raise(self.get(), {}); };
        }
        return [self] { self->OnAdFailedToLoad.raise(self.get(), {"No fill"}); };
      });
}

bool SimLumariInterstitial::on_screen() const {
  return network_ && network_->interstitial_screen().showing() && network_->latest_interstitial().get() == this;
}

void SimLumariInterstitial::show() {
  if (!network_ || !loaded_ || network_->interstitial_screen().showing()) return;
  loaded_ = false;
  std::weak_ptr<SimLumariInterstitial> weak = weak_from_this();
  emit([](SimLumariInterstitial& a) { a.OnAdOpening.raise(&a, {}); });
  AdScreen::Hooks hooks;
  hooks.on_close = [weak](bool) {
    if (auto self = weak.lock()) self->emit([](SimLumariInterstitial& a) { a.OnAdClosed.raise(&a, {}); });
  };
  hooks.on_click = [weak] {
    if (auto self = weak.lock()) self->emit([](SimLumariInterstitial& a) { a.OnAdLeavingApplication.raise(&a, {}); });
  };
  const ServicesConfig& c = network_->config();
  network_->interstitial_screen().open(AdScreen::Kind::interstitial, network_->interstitial_creative(),
                                       c.lumari.close_after_seconds, c.auto_close_seconds, AdScreen::Plan::watch,
                                       std::move(hooks));
}

void SimLumariInterstitial::make_ready() {
  if (!network_) return;
  // Without the cancel, the pending load would answer as well and loaded would be raised twice.
  if (load_timer_ != 0) network_->thread().cancel(std::exchange(load_timer_, 0));
  if (loaded_) return;
  loaded_ = true;
  emit([](SimLumariInterstitial& a) { a.OnAdLoaded.raise(&a, {}); });
}

void SimLumariInterstitial::drop() { loaded_ = false; }

}  // namespace eng
