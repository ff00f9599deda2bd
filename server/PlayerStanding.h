// PlayerStanding: what the server knows of a player's progress, from their
// cloud save, held against the settings a recorded ride starts from (and the
// values its commands set). The save is the game's document:
//   {"format": 1, "keys": {"Image0": 3, ...}, "coins": {DEVICE: {"earned": E, "spent": S}}}
// where upgrade levels only grow and each device counts the coins it earned.
//
// The rule: a ride may start from (or set) an upgrade level no higher than the
// save's level for that slot (absent: 0), and from no more coins than every
// device together has ever earned (a balance is what was earned less what was
// spent, so it can never exceed that). Levels and coins are held as the game
// reads them (levels into 0..5). Keys the game does not read for the ride are
// free: they change nothing a replay can reach.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kcs {

class PlayerStanding {
 public:
  // From the save's JSON text; a save that is not the game's document counts as empty.
  static PlayerStanding of_save(const std::string& save);

  enum class Finding { fits, upgrades_not_bought, coins_not_earned };
  // Checks every value a ride starts from or writes.
  Finding check(const std::vector<std::pair<std::string, std::int32_t>>& values) const;

  std::int32_t level(int slot) const { return levels_[static_cast<std::size_t>(slot)]; }
  std::int64_t coins_earned() const { return earned_; }

 private:
  std::vector<std::int32_t> levels_;
  std::int64_t earned_ = 0;
};

}  // namespace kcs
