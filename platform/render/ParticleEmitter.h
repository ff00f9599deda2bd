// ParticleEmitter: small sprites thrown out from the object while its emission
// switch is on. Particles are looks only: they are simulated by the renderer
// with a generator of their own, so they never change a ride.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Resources.h"

namespace eng {

class ParticleEmitter : public Component {
 public:
  bool emitting = false;  // the emission switch
  float rate = 40;        // particles per second
  float lifetime = 0.5f;  // seconds
  float speed = 3;        // world units per second
  float spread = 360;     // degrees around `direction`
  float direction = 90;   // degrees, 90 = up
  float size = 0.25f;     // world units
  float gravity = 0;      // world units per second squared, downward
  std::int32_t layer = 50;
  Picture picture;
  Color color{255, 255, 255, 255};

  void set_emission(bool on) { emitting = on; }
  void describe(json& out) const override { out["emitting"] = emitting; }

  // The particles alive at once (rate times lifetime) stay in the thousands.
  static void reflect(ClassBuilder<ParticleEmitter>& c) {
    c.field("emitting", &ParticleEmitter::emitting)
        .field("rate", &ParticleEmitter::rate, {0, 1000})
        .field("lifetime", &ParticleEmitter::lifetime, {0, 10})
        .field("speed", &ParticleEmitter::speed)
        .field("spread", &ParticleEmitter::spread)
        .field("direction", &ParticleEmitter::direction)
        .field("size", &ParticleEmitter::size, {0, 100})
        .field("gravity", &ParticleEmitter::gravity)
        .field("layer", &ParticleEmitter::layer)
        .field("picture", &ParticleEmitter::picture)
        .field("color", &ParticleEmitter::color)
        .engine_class();
  }
};

}  // namespace eng
