/*
 * Turns down each request by having refuse() schedule its callback on thread_, to be called with
 * false once the sign-in or report delay has passed. Achievement progress and scores are also
 * noted in reports_ for the dump, and the saved achievements are read once, in the constructor.
 */
#include "platform/services/sim/OffGameServicesClient.h"

#include <utility>

#include "platform/services/sim/GameServicesFile.h"

namespace eng {

OffGameServicesClient::OffGameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir,
                                             bool holds_folder, MainQueue& queue, Log& log)
    : sign_in_seconds_(config.game_services.sign_in_seconds),
      report_seconds_(config.game_services.report_seconds),
      log_(log),
      thread_("GameServices", queue, log),
      unlocked_(GameServicesFile(data_dir, log, holds_folder).load().unlocked) {}

// Refusals whose delay is still running are dropped here, so their callbacks are not called.
OffGameServicesClient::~OffGameServicesClient() { thread_.stop(); }

void OffGameServicesClient::refuse(Callback cb, double seconds) {
  // Without a callback there is nobody to answer, so no timer is made.
  if (!cb) return;
  thread_.after(seconds, [cb = std::move(cb)]() -> ProviderThread::Event { return [cb] { cb(false); }; });
}

void OffGameServicesClient::authenticate(Callback on_done) { refuse(std::move(on_done), sign_in_seconds_); }

void OffGameServicesClient::report_progress(const std::string& achievement_id, double, Callback on_done) {
  reports_.achievement(achievement_id);
  refuse(std::move(on_done), report_seconds_);
}

void OffGameServicesClient::increment(const std::string&, std::int32_t, Callback on_done) {
  refuse(std::move(on_done), report_seconds_);
}

void OffGameServicesClient::report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) {
  reports_.score(leaderboard_id, score, false);
  refuse(std::move(on_done), report_seconds_);
}

}  // namespace eng
