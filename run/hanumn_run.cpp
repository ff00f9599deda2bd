/*
 * Scrolls its object left while the ride runs, at a speed stepped by the distance covered, and
 * destroys it when it touches the remover. Restart leaves the ride through an advert and the wait
 * scene.
 */
#include "run/hanumn_run.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "run/Coin_Genrator.h"
#include "run/major_distance.h"
#include "services/OrbelinSdk.h"
#include "sound/SoundRule.h"

void hanumn_run::reflect(eng::ClassBuilder<hanumn_run>& c) {
  c.instance().field("speed", &hanumn_run::speed).op("Restart", &hanumn_run::Restart);
}

// A band holds its lower bound: 299 gives 8, 300 gives 9, and 4000 or more gives 15.
float hanumn_run::road_speed(std::int32_t distance) {
  if (distance < 300) return 8;
  if (distance < 600) return 9;
  if (distance < 900) return 10;
  if (distance < 1500) return 11;
  if (distance < 2500) return 12;
  if (distance < 4000) return 13;
  return 15;
}

void hanumn_run::on_create() { instance = this; }

void hanumn_run::on_frame() {
  const Coin_Genrator* cg = Coin_Genrator::instance;
  if (!cg || !cg->run) return;
  // Without a distance counter the top speed applies.
  speed = major_distance::instance ? road_speed(major_distance::instance->start) : 15.0f;
  object().translate({-speed * engine().time().delta(), 0});
}

void hanumn_run::on_trigger(eng::GameObject& other) {
  if (other.tag() == "enemy_des") object().destroy();
}

void hanumn_run::Restart() {
  show_between_screens_advert();
  play_sound(engine(), "btnclick");
  engine().load_scene("wait");
  engine().time().set_scale(1);
}
