// CloudSaveRules: how each saved key travels between a player's devices
// through the cloud save. Progress that only grows takes the larger value of
// the devices; the coin balance is summed from each device's earned and spent
// coins (so no coin is lost or counted twice); the sound switch and the
// run's own crash counter stay on their device.
#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

#include "saved/SavedKeys.h"

namespace saved {

enum class Sync {
  local,         // stays on its device
  largest,       // the larger value wins; a present key beats an absent one
  device_coins,  // each device's earned and spent coins, summed
};

struct CloudSaveKey {
  std::string_view key;
  Sync sync;
  // A value from another device is held into lo .. hi.
  std::int32_t lo = 0, hi = std::numeric_limits<std::int32_t>::max();
};

inline constexpr CloudSaveKey cloud_save_keys[] = {
    {key::stored_coins, Sync::device_coins},
    {key::sound, Sync::local},
    {key::chance, Sync::local},
    {key::arrived, Sync::largest, mission_first_target},
    {key::highest_distance, Sync::largest},
    {key::help_counter, Sync::largest, help_counter_value, help_counter_value},
    {"Image0", Sync::largest, 0, max_upgrade_level},
    {"Image1", Sync::largest, 0, max_upgrade_level},
    {"Image2", Sync::largest, 0, max_upgrade_level},
    {"Image3", Sync::largest, 0, max_upgrade_level},
    {"Image4", Sync::largest, 0, max_upgrade_level},
};
static_assert(std::size(cloud_save_keys) == 6 + upgrade_slots, "one rule for every saved key");

}  // namespace saved
