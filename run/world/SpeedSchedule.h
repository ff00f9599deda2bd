// SpeedSchedule: the distance in whole meters turned into the speed of each
// mover column. A band holds its lower bound; a negative distance falls in the
// first band.
#pragma once

#include <cstdint>

namespace world {

// The movers whose speed follows the distance.
enum class SpeedColumn { foreground, far_city, obstacle, oncoming };

// Speed in world units per second for the column at distance `start`.
float scheduled_speed(SpeedColumn column, std::int32_t start);

}  // namespace world
