// moreObstacle: the mover of a spawned obstacle. While the ride moves it runs
// left at the obstacle speed of the schedule; it removes itself when it hits
// the remover ("enemy_des") and calls the crash decision when it hits an
// object tagged "dead1".
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"

class moreObstacle : public eng::Component {
 public:
  void on_frame() override;
  void on_collision(eng::GameObject& other) override;

  float current_speed() const { return speed; }

  static void reflect(eng::ClassBuilder<moreObstacle>& c) { c.field("speed", &moreObstacle::speed); }

 private:
  float speed = 0.0f;  // kept from the last moving frame while the ride stands
};
