// bybydestroyScript: the mover of a spawned scenery piece. It travels with the
// near-building layer (at forGroundMove's speed) while the ride moves, never
// wraps, and removes itself when it touches the remover ("enemy_des").
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

class bybydestroyScript : public eng::Component {
 public:
  void on_frame() override;
  void on_trigger(eng::GameObject& other) override;

  static void reflect(eng::ClassBuilder<bybydestroyScript>&) {}
};
