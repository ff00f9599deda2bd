// CloudSaveRule: how one saved key travels between devices through the cloud
// save, as the game declares it (saved/CloudSaveRules.h) and the online client
// applies it. Keys without a rule stay on their device.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct CloudSaveRule {
  enum class Merge {
    largest,       // progress that only grows: the larger value wins; a present key beats an absent one
    device_coins,  // a balance kept as each device's earned and spent counters, summed over the devices
  };
  std::string key;
  Merge merge = Merge::largest;
  // A value from another device is held into lo .. hi before it is written.
  std::int32_t lo = 0, hi = INT32_MAX;
};

}  // namespace eng
