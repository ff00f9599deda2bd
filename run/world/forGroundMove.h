// forGroundMove: the near-building layer. It scrolls left at the scheduled
// speed while the ride moves and jumps back to its creation position once its
// x is below -25.9, the period of its repeating picture. The spawned scenery
// pieces (bybydestroyScript) keep pace with its speed.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class forGroundMove : public eng::Behaviour<forGroundMove> {
 public:
  eng::Vec2 startpos;  // world position at creation
  float speed = 0.0f;  // units per second, from the schedule

  static constexpr float wrap_limit = -25.9f;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<forGroundMove>& c) {
    c.instance().field("startpos", &forGroundMove::startpos).field("speed", &forGroundMove::speed);
  }
};
