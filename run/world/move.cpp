/*
 * Stores the creation point and passes it with the far_city speed column to the shared scroll step
 * each frame.
 */
#include "run/world/move.h"

#include "platform/core/Engine.h"
#include "run/world/MoverSteps.h"

void move::on_create() {
  instance = this;
  const eng::Vec3 p = object().position();
  startpos = {p.x, p.y};
}

void move::on_frame() {
  world::scroll_layer(object(), world::SpeedColumn::far_city, startpos, wrap_limit, engine().time().delta(), speed);
}
