/*
 * Moves the object left at the speed `forGroundMove` currently holds instead of consulting the
 * schedule itself, so both share one speed. It stands still while the ride is stopped or a needed
 * instance is missing, and touching the remover destroys it.
 */
#include "run/world/bybydestroyScript.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "run/ride/Coin_Genrator.h"
#include "run/Tags.h"
#include "run/world/forGroundMove.h"
#include "run/ride/major_distance.h"

void bybydestroyScript::on_frame() {
  if (!major_distance::instance || !Coin_Genrator::instance || !Coin_Genrator::instance->run) return;
  if (!forGroundMove::instance) return;
  object().translate({-forGroundMove::instance->speed * engine().time().delta(), 0.0f});
}

void bybydestroyScript::on_trigger(eng::GameObject& other) {
  if (other.tag() == tags::remover) object().destroy();
}
