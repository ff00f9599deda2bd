// Hanuman_jump: the rider's controls. A tap makes the rider jump, a second tap
// in the air a second jump of the same height; the rider's body is frozen
// while the ride is stopped and while the parachute holds it in the air.
//
// The rider is on the ground when `player` is at or below the height of the
// `isGrounded` marker and its body is not rising. The body's speed tells a
// jump that has just been pushed but not yet stepped by physics (frames run
// every 1/60 s, physics every 0.02 s, so one frame in six has no step) from a
// rider standing on the road; without it that frame would count as a landing
// and give a third jump. Jumps push the rider only once it has stood on the
// ground since the ride began.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"

class Hanuman_jump : public eng::Behaviour<Hanuman_jump> {
 public:
  // Upward impulse of one jump, in the body's own frame.
  static constexpr float jump_impulse = 7.9f;
  // Presses between landings that still push the rider.
  static constexpr std::int32_t max_jumps = 2;
  // Upward speed above which the rider is rising, not standing (the solver
  // leaves a body resting on the road at a few millimetres a second at most).
  static constexpr float rising_speed = 0.05f;

  float speed = 0.0f;
  eng::CRef<eng::RigidBody> rgbody;
  bool jump = false;
  eng::ObjRef isGrounded;
  eng::ObjRef isUpper;
  eng::ObjRef player;
  eng::ObjRef parashoot;
  std::int32_t autojump = 0;

 private:
  std::int32_t fingercount = 0;
  eng::CRef<eng::Animator> myanimator;

 public:
  void on_create() override;
  void on_frame() override;

  // End of the parachute: the rider may fall again.
  void unfreezparashoot();
  // Holds the rider for 6 seconds, then lets it fall (nothing starts it).
  eng::Routine waitforparashoot();

  static void reflect(eng::ClassBuilder<Hanuman_jump>& c);

 private:
  bool grounded() const;
};
