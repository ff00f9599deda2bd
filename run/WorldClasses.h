// WorldClasses: registration of the scrolling world, the power-up timers, the
// magnet and the spawner, and the speed schedule their movers share.
//
// The schedule turns the distance in whole meters into the speed of each
// mover column; a band holds its lower bound and a negative distance falls in
// the first band.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace eng {
class GameObject;
class Registry;
}

namespace world {

// The movers whose speed follows the distance.
enum class SpeedColumn { foreground, far_city, obstacle, oncoming };

// Speed in world units per second for the column at distance `start`.
float scheduled_speed(SpeedColumn column, std::int32_t start);

// One frame of a repeating scenery layer: `speed` follows the column's
// schedule; while the ride moves the layer scrolls left by `dt` of it and jumps
// back to `start` once its x is below `wrap_limit`.
void scroll_layer(eng::GameObject& layer, SpeedColumn column, eng::Vec2 start, float wrap_limit, float dt,
                  float& speed);

// Whether `mover` is an obstacle whose solid colliders were all switched off
// (after a spare life or a continue) and that has gone past the remover at
// the left edge: with nothing left to meet the remover, it removes itself.
bool passed_remover_disarmed(eng::GameObject& mover);

}  // namespace world

void register_world_classes(eng::Registry& registry);
