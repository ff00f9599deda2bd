/*
 * Stands in for online services during a replay by storing score reports and answering requests
 * with success through the engine's main queue.
 */
#include "server/verify/ReplayServicesClient.h"

#include "platform/core/Engine.h"

namespace kcs {

void ReplayServicesClient::answer(Callback on_done) {
  // Posted, not called directly, so the callback does not run inside the game's own request.
  if (on_done) engine_.main_queue().post([cb = std::move(on_done)] { cb(true); });
}

void ReplayServicesClient::report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) {
  // The frame is read at the call itself, before the queued answer runs.
  reports_.push_back({leaderboard_id, score, engine_.time().frame()});
  answer(std::move(on_done));
}

void ReplayServicesClient::show_achievements() {
  // Sets the empty list before the page opens.
  screen_.set_achievements({}, false);
  screen_.open(eng::NetServicesScreen::Page::achievements, "Achievements");
}

void ReplayServicesClient::show_leaderboard() { screen_.open(eng::NetServicesScreen::Page::leaderboard, title_); }

eng::Log& ReplayServicesClient::log() { return engine_.log(); }

nlohmann::ordered_json ReplayServicesClient::dump() const {
  nlohmann::ordered_json scores = nlohmann::ordered_json::array();
  for (const Report& r : reports_)
    scores.push_back({{"leaderboard", r.leaderboard}, {"score", r.score}, {"frame", r.frame}});
  return {{"signed_in", true}, {"scores_posted", scores}};
}

}  // namespace kcs
