/*
 * Takes the obstacle's speed from the distance schedule each frame and moves it left by that speed
 * times the frame time.
 */
#include "run/world/moreObstacle.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "run/ride/Coin_Genrator.h"
#include "run/Tags.h"
#include "run/world/MoverSteps.h"
#include "run/ride/major_distance.h"

void moreObstacle::on_frame() {
  if (!Coin_Genrator::instance || !Coin_Genrator::instance->run || !major_distance::instance) return;
  speed = world::scheduled_speed(world::SpeedColumn::obstacle, major_distance::instance->start);
  object().translate({-speed * engine().time().delta(), 0.0f});
  // A second way out besides on_collision, tested after the move so that it sees this frame's
  // position.
  if (world::passed_remover_disarmed(object())) object().destroy();
}

void moreObstacle::on_collision(eng::GameObject& other) {
  if (other.tag() == tags::remover) object().destroy();
  if (other.tag() == tags::rider_feet && Coin_Genrator::instance) Coin_Genrator::instance->callDead();
}
