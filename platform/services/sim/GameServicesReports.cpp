/*
 * Collects session reports in memory, ignoring repeated achievements through a linear search but
 * recording every score post, refused ones included.
 */
#include "platform/services/sim/GameServicesReports.h"

#include <algorithm>

namespace eng {

void GameServicesReports::achievement(const std::string& achievement_id) {
  if (std::find(achievements_.begin(), achievements_.end(), achievement_id) == achievements_.end())
    achievements_.push_back(achievement_id);
}

void GameServicesReports::score(const std::string& leaderboard_id, std::int64_t score, bool accepted) {
  scores_.push_back(nlohmann::ordered_json{{"leaderboard", leaderboard_id}, {"score", score}, {"accepted", accepted}});
  // The 65th post pushes out the first.
  if (scores_.size() > kept_posts) scores_.erase(scores_.begin());
}

}  // namespace eng
