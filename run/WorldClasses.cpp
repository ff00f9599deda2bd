/*
 * Holds the speed schedule and the helpers that moving scene objects share, and registers the
 * world components. The distance counter selects a band, the caller's column selects a speed
 * within it, and scroll_layer applies that speed to a looping layer while the ride runs. A
 * separate position test finds obstacles that can no longer touch the remover.
 */
#include "run/WorldClasses.h"

#include <array>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "run/BillBoardMove.h"
#include "run/Coin_Genrator.h"
#include "run/Enemy.h"
#include "run/Enemyrun.h"
#include "run/Tags.h"
#include "run/TextOnSpotScript.h"
#include "run/bybydestroyScript.h"
#include "run/forGroundMove.h"
#include "run/ladulalRun.h"
#include "run/major_distance.h"
#include "run/megnet.h"
#include "run/moreObstacle.h"
#include "run/move.h"
#include "run/regenratelayer.h"
#include "run/rotate.h"
#include "run/thiefrun.h"
#include "run/timer.h"

namespace world {

namespace {

// Speeds are in units per second. The lower bound is inclusive, so distance 300 already uses the
// second band.
struct Band {
  std::int32_t from;  // lowest distance of the band
  float foreground, far_city, obstacle, oncoming;
};

// Ordered by distance; the last band whose lower bound is reached applies.
constexpr std::array<Band, 7> bands{{
    {INT32_MIN, 3, 1.0f, 8, 12},
    {300, 4, 1.25f, 9, 13},
    {600, 5, 1.5f, 10, 14},
    {900, 6, 1.75f, 11, 15},
    {1500, 7, 2.0f, 12, 16},
    {2500, 8, 2.25f, 13, 17},
    {4000, 10, 2.5f, 15, 19},
}};

}  // namespace

// True only for a mover that has solid colliders, all of them disabled, and lies strictly left of
// the remover. One enabled solid collider is enough to leave removal to the contact. Triggers are
// skipped, and a mover with no solid collider at all gives false.
bool passed_remover_disarmed(eng::GameObject& mover) {
  bool solid = false;
  for (const auto& comp : mover.components()) {
    const auto* col = dynamic_cast<const eng::Collider*>(comp.get());
    if (!col || col->trigger) continue;
    if (col->enabled) return false;
    solid = true;
  }
  if (!solid) return false;
  const eng::GameObject* remover = mover.scene().find_with_tag(tags::remover);
  return remover && mover.position().x < remover->position().x;
}

// The scan does not stop at the first match, so the table must stay in ascending order. Distance
// 700 matches the first three bands and keeps the one from 600: foreground 5, oncoming 14. The
// INT32_MIN entry gives every distance a band.
float scheduled_speed(SpeedColumn column, std::int32_t start) {
  const Band* band = &bands[0];
  for (const Band& b : bands)
    if (start >= b.from) band = &b;
  switch (column) {
    case SpeedColumn::foreground: return band->foreground;
    case SpeedColumn::far_city: return band->far_city;
    case SpeedColumn::obstacle: return band->obstacle;
    case SpeedColumn::oncoming: return band->oncoming;
  }
  return band->foreground;
}

// The caller's speed is updated even while the ride stands; only the movement needs the run flag.
// At speed 3 and a 1/60 s frame the layer shifts 0.05. Past the limit it returns exactly to
// `start`, dropping any overshoot.
void scroll_layer(eng::GameObject& layer, SpeedColumn column, eng::Vec2 start, float wrap_limit, float dt,
                  float& speed) {
  if (!major_distance::instance) return;
  speed = scheduled_speed(column, major_distance::instance->start);
  if (!Coin_Genrator::instance || !Coin_Genrator::instance->run) return;
  layer.translate({-speed * dt, 0.0f});
  if (layer.position().x < wrap_limit) layer.set_position({start.x, start.y, 0.0f});
}

}  // namespace world

// The strings are the names for scene files and must match them exactly.
void register_world_classes(eng::Registry& r) {
  r.add<move>("move");
  r.add<forGroundMove>("forGroundMove");
  r.add<BillBoardMove>("BillBoardMove");
  r.add<regenratelayer>("regenratelayer");
  r.add<moreObstacle>("moreObstacle");
  r.add<Enemyrun>("Enemyrun");
  r.add<thiefrun>("thiefrun");
  r.add<ladulalRun>("ladulalRun");
  r.add<rotate>("rotate");
  r.add<TextOnSpotScript>("TextOnSpotScript");
  r.add<timer>("timer");
  r.add<megnet>("megnet");
  r.add<Enemy>("Enemy");
  r.add<bybydestroyScript>("bybydestroyScript");
}
