// GameServicesReports: what the game reported to the game-services client in
// this session, as the dump lists it: each achievement once, in the order it
// was first reported, and the latest score posts with whether they were
// accepted.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class GameServicesReports {
 public:
  void achievement(const std::string& achievement_id);
  void score(const std::string& leaderboard_id, std::int64_t score, bool accepted);

  // Reported achievements, oldest first.
  const std::vector<std::string>& achievements() const { return achievements_; }
  // The last posts (at most kept_posts), oldest first.
  const nlohmann::ordered_json& scores() const { return scores_; }

  static constexpr std::size_t kept_posts = 64;

 private:
  std::vector<std::string> achievements_;
  nlohmann::ordered_json scores_ = nlohmann::ordered_json::array();
};

}  // namespace eng
