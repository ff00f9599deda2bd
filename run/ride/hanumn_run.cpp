/*
 * On each frame of a moving ride, takes the road speed for the distance counter's `start`, keeps
 * it in `speed` and shifts the object left by speed times frame time. While the ride stands, the
 * frame returns before `speed` is refreshed, so it holds its last value. Touching the remover
 * destroys the object.
 */
#include "run/ride/hanumn_run.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "run/ride/Coin_Genrator.h"
#include "run/Tags.h"
#include "run/world/SpeedSchedule.h"
#include "run/ride/major_distance.h"
#include "mediation/OrbelinSdk.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void hanumn_run::reflect(eng::ClassBuilder<hanumn_run>& c) {
  c.instance().field("speed", &hanumn_run::speed).op("Restart", &hanumn_run::Restart);
}

// The road moves with the obstacles on it.
float hanumn_run::road_speed(std::int32_t distance) {
  return world::scheduled_speed(world::SpeedColumn::obstacle, distance);
}

void hanumn_run::on_create() { instance = this; }

void hanumn_run::on_frame() {
  const Coin_Genrator* cg = Coin_Genrator::instance;
  if (!cg || !cg->run) return;
  // At 950 m the schedule gives 11, so a frame of 0.02 s moves the object 0.22 units; the 15 used
  // without a counter equals the schedule's value from 4000 m on.
  speed = major_distance::instance ? road_speed(major_distance::instance->start) : 15.0f;
  object().translate({-speed * engine().time().delta(), 0});
}

void hanumn_run::on_trigger(eng::GameObject& other) {
  if (other.tag() == tags::remover) object().destroy();
}

void hanumn_run::Restart() {
  show_between_screens_advert();
  play_sound(engine(), sounds::button);
  engine().load_scene("wait");
  // A pause sets the engine's time scale to 0, so it is put back to 1 for the ride that follows.
  engine().time().set_scale(1);
}
