/*
 * Records the creation position once, then hands each frame to the shared layer scroll, which
 * updates `speed` and moves or wraps the object.
 */
#include "run/world/BillBoardMove.h"

#include "platform/core/Engine.h"
#include "run/world/MoverSteps.h"

void BillBoardMove::on_create() {
  instance = this;
  const eng::Vec3 p = object().position();
  startpos = {p.x, p.y};
}

void BillBoardMove::on_frame() {
  world::scroll_layer(object(), world::SpeedColumn::foreground, startpos, wrap_limit, engine().time().delta(), speed);
}
