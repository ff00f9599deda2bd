/*
 * Two steps that movers call from their own frame code. `scroll_layer` refreshes the speed before
 * it tests the run flag, so the caller's `speed` is current even while the layer stands.
 * `passed_remover_disarmed` just answers, leaving the destroying to its caller.
 */
#include "run/world/MoverSteps.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "run/Tags.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/major_distance.h"

namespace world {

bool passed_remover_disarmed(eng::GameObject& mover) {
  bool solid = false;
  for (const auto& comp : mover.components()) {
    const auto* col = eng::GameObject::as<eng::Collider>(*comp);
    if (!col || col->trigger) continue;
    if (col->enabled) return false;
    solid = true;
  }
  // A mover with no solid collider at all, such as one with triggers alone, does not count as
  // disarmed.
  if (!solid) return false;
  const eng::GameObject* remover = mover.scene().find_with_tag(tags::remover);
  return remover && mover.position().x < remover->position().x;
}

void scroll_layer(eng::GameObject& layer, SpeedColumn column, eng::Vec2 start, float wrap_limit, float dt,
                  float& speed) {
  if (!major_distance::instance) return;
  speed = scheduled_speed(column, major_distance::instance->start);
  if (!Coin_Genrator::instance || !Coin_Genrator::instance->run) return;
  layer.translate({-speed * dt, 0.0f});
  // The wrap drops the overshoot: with a limit of -12.9, a layer at -12.95 lands exactly on
  // `start`.
  if (layer.position().x < wrap_limit) layer.set_position({start.x, start.y, 0.0f});
}

}  // namespace world
