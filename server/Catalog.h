// Catalog: the game's achievement and leaderboard ids, read from the
// "game_services" section of the game's identifiers file (keys starting with
// "achievement_" or "leaderboard_"), in the file's order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kcs {

class Catalog {
 public:
  // False with `error` set when the file does not read or names no leaderboard.
  bool load(const std::filesystem::path& file, std::string& error);
  void add_achievement(const std::string& id) { achievements_.push_back(id); }
  void add_leaderboard(const std::string& id) { leaderboards_.push_back(id); }

  const std::vector<std::string>& achievements() const { return achievements_; }
  const std::vector<std::string>& leaderboards() const { return leaderboards_; }
  bool has_achievement(const std::string& id) const;
  bool has_leaderboard(const std::string& id) const;

 private:
  std::vector<std::string> achievements_, leaderboards_;
};

}  // namespace kcs
