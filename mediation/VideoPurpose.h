// VideoPurpose: what a rewarded video asked for by the game earns once it is
// watched to the end. The codes are the values the mediation keeps in its
// "video" field.
#pragma once

#include <cstdint>

namespace purpose {
enum Code : std::int32_t {
  none = 0,             // a video without a reward
  continue_ride = 500,  // continues the crashed ride
  shop_coins = 1000,    // earns coins in the upgrade shop
};
}  // namespace purpose
