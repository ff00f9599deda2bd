// move: the far city layer, the slowest of the parallax. It scrolls left at
// its scheduled speed while the ride moves and jumps back to its creation
// position once its x is below -25.83, the period of its repeating picture.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class move : public eng::Behaviour<move> {
 public:
  float speed = 0.0f;  // units per second, from the schedule
  eng::Vec2 startpos;  // world position at creation

  static constexpr float wrap_limit = -25.83f;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<move>& c) {
    c.instance().field("speed", &move::speed).field("startpos", &move::startpos);
  }
};
