// thiefrun: a figure that runs right at its own speed while the ride moves and
// removes itself when it touches the remover ("enemy_des").
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"

class thiefrun : public eng::Component {
 public:
  float speed = 0.0f;  // units per second toward +x

  void on_frame() override;
  void on_trigger(eng::GameObject& other) override;

  static void reflect(eng::ClassBuilder<thiefrun>& c) { c.field("speed", &thiefrun::speed); }
};
