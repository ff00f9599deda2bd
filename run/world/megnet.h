// megnet: the coin magnet. While coinMag is set, every physics tick pulls the
// coins within reach straight toward the rider.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

class megnet : public eng::Behaviour<megnet> {
 public:
  bool coinMag = false;

  // Coins at most this far from the rider are pulled, at this speed.
  static constexpr float reach = 15.0f;
  static constexpr float pull_speed = 25.0f;

  void on_create() override;
  void on_physics() override;

  static void reflect(eng::ClassBuilder<megnet>& c);

 private:
  std::vector<eng::GameObject*> coins_;  // this tick's coins, empty between ticks
};
