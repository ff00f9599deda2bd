/*
 * Simulates particles over a drawing pass: begin() sets the time step and a new pass number,
 * update() moves, expires and spawns, and end() tidies up. The pass number ties them together,
 * telling update() whether an emitter was already advanced and end() whether it took part. The
 * vector update() returns must not be used past end(), which can clear or erase it.
 */
#include "platform/render/ParticleField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/ParticleEmitter.h"

namespace eng {

void ParticleField::begin(float dt) {
  dt_ = std::clamp(dt, 0.0f, 0.25f);
  ++pass_;
}

ParticleField::State& ParticleField::state_of(const ParticleEmitter& emitter) {
  State& s = states_[&emitter];
  if (s.object.get() != &emitter.object()) {
    // Pass 0 differs from the current pass once begin() has run, so the first update() still
    // advances.
    s = State{emitter.object().ref(), {}, 0, 0};
    // The steady count, with a margin for uneven passes.
    const float steady = std::max(emitter.rate, 0.0f) * std::max(emitter.lifetime, 0.0f);
    s.particles.reserve(static_cast<std::size_t>(std::min(steady * 1.5f + 8.0f, 4096.0f)));
  }
  return s;
}

void ParticleField::prepare(const ParticleEmitter& emitter) { state_of(emitter); }

const std::vector<Particle>& ParticleField::update(const ParticleEmitter& emitter) {
  State& s = state_of(emitter);
  if (s.pass == pass_) return s.particles;
  s.pass = pass_;

  const float life = std::max(emitter.lifetime, 0.0f);
  for (Particle& p : s.particles) {
    p.age += dt_;
    p.velocity.y -= emitter.gravity * dt_;
    p.position.x += p.velocity.x * dt_;
    p.position.y += p.velocity.y * dt_;
  }
  std::erase_if(s.particles, [life](const Particle& p) { return p.age >= life; });

  if (emitter.emitting && life > 0 && emitter.rate > 0) {
    s.carry += emitter.rate * dt_;
    const Vec3 at = emitter.object().position();
    // Cap a burst so a long pause never spawns thousands at once.
    const int n = std::min(static_cast<int>(s.carry), 512);
    // Keeps the fraction only: at rate 40 and 1/60 s, carry reaches 0.67 (none born), then 1.33
    // (one born, 0.33 kept). Births above the cap are dropped, not postponed.
    s.carry -= std::floor(s.carry);
    for (int i = 0; i < n; ++i) {
      const float deg = emitter.direction + (random_.unit() - 0.5f) * emitter.spread;
      const float rad = deg * 3.14159265f / 180.0f;
      const float v = emitter.speed * (0.6f + 0.4f * random_.unit());
      // Spread the births over the pass so a burst does not clump.
      const float born = random_.unit() * dt_;
      // The same value is the starting age and the head start along the path.
      Particle p{{at.x, at.y}, {std::cos(rad) * v, std::sin(rad) * v}, born};
      p.position.x += p.velocity.x * born;
      p.position.y += p.velocity.y * born;
      if (p.age < life) s.particles.push_back(p);
    }
  } else {
    s.carry = 0;
  }
  return s.particles;
}

void ParticleField::end() {
  for (auto it = states_.begin(); it != states_.end();) {
    State& s = it->second;
    if (!s.object.get()) {
      it = states_.erase(it);
      continue;
    }
    if (s.pass != pass_) {
      s.particles.clear();
      s.carry = 0;
    }
    ++it;
  }
}

}  // namespace eng
