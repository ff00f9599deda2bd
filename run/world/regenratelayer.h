// regenratelayer: puts scenery that something else carries leftward (a moving
// parent or another mover) back at its creation position once its x is below
// -27.5, every frame, whether or not the ride moves. It moves nothing itself.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class regenratelayer : public eng::Component {
 public:
  eng::Vec2 startpos;  // world position at creation

  static constexpr float wrap_limit = -27.5f;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<regenratelayer>& c) { c.field("startpos", &regenratelayer::startpos); }
};
