// hanumn_run: a road object that travels left at the road speed, which rises
// with the distance covered, until it meets the remover at the left edge. It
// also carries `Restart`, the restart button's action, which reloads the ride
// through the loading screen.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

class hanumn_run : public eng::Behaviour<hanumn_run> {
 public:
  float speed = 0.0f;

  // Road speed for a distance in meters (15 without a distance counter).
  static float road_speed(std::int32_t distance);

  void on_create() override;
  void on_frame() override;
  void on_trigger(eng::GameObject& other) override;

  // Advert, click sound, then the loading screen "wait" into a fresh ride.
  void Restart();

  static void reflect(eng::ClassBuilder<hanumn_run>& c);
};
