/*
 * Sorts the ids in a JSON file into two lists and answers membership by linear search. load
 * appends, so ids added earlier stay and count toward the leaderboard check. Lookups see only what
 * was added before them.
 */
#include "server/Catalog.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kcs {

bool Catalog::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the catalog " + file.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false turns parse exceptions off, so bad JSON comes back as a discarded value, tested
  // next. ordered_json keeps the file's key order, which the lists inherit.
  const auto doc = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("game_services") || !doc["game_services"].is_object()) {
    error = "the catalog " + file.string() + " has no \"game_services\" object";
    return false;
  }
  for (const auto& [key, value] : doc["game_services"].items()) {
    // Values that are not strings are skipped without an error. The key only picks the list; the
    // value is the id.
    if (!value.is_string()) continue;
    if (key.starts_with("achievement_")) add_achievement(value.get<std::string>());
    if (key.starts_with("leaderboard_")) add_leaderboard(value.get<std::string>());
  }
  if (leaderboards_.empty()) {
    error = "the catalog " + file.string() + " names no leaderboard";
    return false;
  }
  return true;
}

bool Catalog::has_achievement(const std::string& id) const {
  return std::find(achievements_.begin(), achievements_.end(), id) != achievements_.end();
}

bool Catalog::has_leaderboard(const std::string& id) const {
  return std::find(leaderboards_.begin(), leaderboards_.end(), id) != leaderboards_.end();
}

}  // namespace kcs
