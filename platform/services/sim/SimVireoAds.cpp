#include "platform/services/sim/SimVireoAds.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace eng {

SimVireoAds::SimVireoAds(const ServicesConfig& config, Resources& resources, MainQueue& queue, Log& log,
                         AdScript& script)
    : config_(config), resources_(resources), script_(script), thread_("Vireo", queue, log) {}

SimVireoAds::~SimVireoAds() { thread_.stop(); }

void SimVireoAds::initialize(const std::string& game_id, bool test_mode) {
  // The first valid call wins: later ones change neither the test mode nor the stock. After a
  // malformed id the network stays uninitialized and shows answer Failed.
  if (initialized_ || !is_vireo_game_id(game_id)) return;
  initialized_ = true;
  test_mode_ = test_mode;
  load();
}

bool SimVireoAds::is_ready(const std::string& placement) const {
  // An empty name means the default placement, which needs no configuration switch.
  if (placement.empty()) return ready_;
  return ready_ && placement == "rewardedVideo" && config_.vireo.rewarded_placement;
}

void SimVireoAds::load() {
  if (load_timer_ != 0 || ready_) return;
  load_timer_ = thread_.after(config_.vireo.load_seconds, [this]() -> ProviderThread::Event {
    load_timer_ = 0;
    ready_ = config_.vireo.available;
    return {};  // readiness is polled, not announced
  });
}

void SimVireoAds::set_fill(bool on) {
  config_.vireo.available = on;
  if (load_timer_ != 0) thread_.cancel(std::exchange(load_timer_, 0));
  // Switched on before initialize(), the fill is only remembered, and the first load then finds
  // it.
  ready_ = on && initialized_;
}

void SimVireoAds::answer(ResultCallback cb, VireoShowResult r) {
  if (!cb) return;
  thread_.after(0, [cb = std::move(cb), r]() -> ProviderThread::Event { return [cb, r] { cb(r); }; });
}

void SimVireoAds::show(const std::string& placement, ResultCallback on_result) {
  if (!initialized_ || screen_.showing()) {
    answer(std::move(on_result), VireoShowResult::Failed);
    return;
  }
  if (!is_ready(placement)) {
    answer(std::move(on_result), VireoShowResult::Failed);
    return;
  }
  // Must be cleared before load() is called, which returns at once while a video is ready.
  ready_ = false;
  const AdOutcome plan = script_.take();
  // A scripted failure uses up the video without opening the screen.
  if (plan == AdOutcome::fail) {
    answer(std::move(on_result), VireoShowResult::Failed);
    load();
    return;
  }
  AdScreen::Hooks hooks;
  hooks.on_close = [this, cb = std::move(on_result)](bool ended) {
    // ended decides the answer: true gives Finished, false gives Skipped.
    answer(cb, ended ? VireoShowResult::Finished : VireoShowResult::Skipped);
    load();
  };
  screen_.open(AdScreen::Kind::video, resources_.picture("ad_vireo.svg"), config_.vireo.play_seconds,
               config_.auto_close_seconds,
               plan == AdOutcome::watch ? AdScreen::Plan::watch : AdScreen::Plan::close_early, std::move(hooks));
}

}  // namespace eng
