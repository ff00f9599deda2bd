// BillBoardMove: the billboard layer. It scrolls left at the foreground's
// scheduled speed while the ride moves and jumps back to its creation position
// once its x is below -12.9, the period of its repeating picture.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class BillBoardMove : public eng::Behaviour<BillBoardMove> {
 public:
  eng::Vec2 startpos;  // world position at creation
  float speed = 0.0f;  // units per second, from the schedule

  static constexpr float wrap_limit = -12.9f;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<BillBoardMove>& c) {
    c.instance().field("startpos", &BillBoardMove::startpos).field("speed", &BillBoardMove::speed);
  }
};
