// ParticleField: the particles of every ParticleEmitter, simulated for drawing
// only. It draws from a generator of its own, never the engine's, so particles
// cannot change a ride. Particles of an emitter that is gone are dropped.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Random.h"

namespace eng {

class ParticleEmitter;

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float age = 0;
};

class ParticleField {
 public:
  // Marks the start of a drawing pass of `dt` seconds of scaled time.
  void begin(float dt);
  // Advances the emitter's particles by this pass's time (once per pass) and
  // returns them.
  const std::vector<Particle>& update(const ParticleEmitter& emitter);
  // Makes the emitter's state ahead of its first pass, with room for as many
  // particles as it keeps alive when emitting steadily.
  void prepare(const ParticleEmitter& emitter);
  // Clears the particles of emitters that took no part in this pass (keeping
  // their room for when they show again) and forgets emitters that are gone.
  void end();

 private:
  struct State {
    ObjRef object;
    std::vector<Particle> particles;
    float carry = 0;  // fraction of a particle still to spawn
    unsigned pass = 0;
  };
  // The emitter's state, made afresh when the emitter is new at this address.
  State& state_of(const ParticleEmitter& emitter);
  std::unordered_map<const ParticleEmitter*, State> states_;
  Random random_{0x9a27c1e5ull};
  float dt_ = 0;
  unsigned pass_ = 0;
};

}  // namespace eng
