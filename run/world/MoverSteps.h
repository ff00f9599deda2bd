// MoverSteps: the per-frame steps the scrolling movers share: a repeating
// layer's scroll and wrap, and an obstacle's removal once it is harmless and
// past the remover.
#pragma once

#include "platform/core/Math.h"
#include "run/world/SpeedSchedule.h"

namespace eng {
class GameObject;
}

namespace world {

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
