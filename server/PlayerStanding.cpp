/*
 * Reduces a save to one level for each upgrade slot and a sum of earned coins, then holds a ride's
 * key and value pairs against the two. Parts that are missing or of the wrong type are skipped and
 * leave zeros, so a broken save allows the least.
 */
#include "server/PlayerStanding.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "saved/SavedKeys.h"

namespace kcs {

namespace {
// Each device's figure and the running sum are both held to 2^50, so adding two of them cannot
// overflow 64 bits.
constexpr std::int64_t counter_max = std::int64_t{1} << 50;

// The upgrade slot a settings key holds, or -1.
int slot_of(const std::string& key) {
  for (int s = 0; s < saved::upgrade_slots; ++s)
    if (key == saved::upgrade_key(s)) return s;
  return -1;
}
}  // namespace

PlayerStanding PlayerStanding::of_save(const std::string& save) {
  PlayerStanding p;
  // Sized before the early return, so that level() can index each slot even for an empty save.
  p.levels_.assign(saved::upgrade_slots, 0);
  const nlohmann::json doc = nlohmann::json::parse(save, nullptr, false);
  if (!doc.is_object()) return p;
  if (const auto keys = doc.find("keys"); keys != doc.end() && keys->is_object()) {
    for (int s = 0; s < saved::upgrade_slots; ++s) {
      const auto v = keys->find(std::string(saved::upgrade_key(s)));
      // Clamped in 64 bits before narrowing: 4294967301 cast straight to 32 bits would read as 5,
      // but here it becomes 99 first.
      if (v != keys->end() && v->is_number_integer())
        p.levels_[static_cast<std::size_t>(s)] = saved::clamp_upgrade_level(
            static_cast<std::int32_t>(std::clamp<std::int64_t>(v->get<std::int64_t>(), -1, 99)));
    }
  }
  if (const auto coins = doc.find("coins"); coins != doc.end() && coins->is_object()) {
    for (const auto& [device, c] : coins->items()) {
      if (!c.is_object() || !c.contains("earned") || !c["earned"].is_number_integer()) continue;
      p.earned_ =
          std::min(counter_max, p.earned_ + std::clamp<std::int64_t>(c["earned"].get<std::int64_t>(), 0, counter_max));
    }
  }
  return p;
}

PlayerStanding::Finding PlayerStanding::check(const std::vector<std::pair<std::string, std::int32_t>>& values) const {
  for (const auto& [key, value] : values) {
    if (const int s = slot_of(key); s >= 0 && saved::clamp_upgrade_level(value) > level(s))
      return Finding::upgrades_not_bought;
    if (key == saved::key::stored_coins && value > earned_) return Finding::coins_not_earned;
  }
  return Finding::fits;
}

}  // namespace kcs
