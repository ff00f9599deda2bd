/*
 * Scrolls one scenery layer left on the far-city schedule and puts it back at its creation
 * position once its x falls below the wrap limit, so a single object repeats for the whole ride.
 */
#include "run/move.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "run/Coin_Genrator.h"
#include "run/WorldClasses.h"
#include "run/major_distance.h"

void move::on_create() {
  instance = this;
  const eng::Vec3 p = object().position();
  startpos = {p.x, p.y};
}

void move::on_frame() {
  if (!major_distance::instance) return;
  speed = world::scheduled_speed(world::SpeedColumn::far_city, major_distance::instance->start);
  if (!Coin_Genrator::instance || !Coin_Genrator::instance->run) return;
  object().translate({-speed * engine().time().delta(), 0.0f});
  if (object().position().x < wrap_limit) object().set_position({startpos.x, startpos.y, 0.0f});
}
