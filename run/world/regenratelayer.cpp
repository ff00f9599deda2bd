/*
 * Compares x with the limit each frame and, below it, restores the stored x and y and sets z to 0.
 */
#include "run/world/regenratelayer.h"

#include "platform/core/GameObject.h"

void regenratelayer::on_create() {
  const eng::Vec3 p = object().position();
  startpos = {p.x, p.y};
}

void regenratelayer::on_frame() {
  if (object().position().x < wrap_limit) object().set_position({startpos.x, startpos.y, 0.0f});
}
