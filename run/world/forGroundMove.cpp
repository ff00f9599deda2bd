/*
 * Records where the layer was created, then hands that point and the speed field to the shared
 * scroll step each frame.
 */
#include "run/world/forGroundMove.h"

#include "platform/core/Engine.h"
#include "run/world/MoverSteps.h"

void forGroundMove::on_create() {
  instance = this;
  const eng::Vec3 p = object().position();
  startpos = {p.x, p.y};
}

void forGroundMove::on_frame() {
  world::scroll_layer(object(), world::SpeedColumn::foreground, startpos, wrap_limit, engine().time().delta(), speed);
}
