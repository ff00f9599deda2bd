// PhysicsWorld: the scene's Box2D world.
//
// Each step mirrors objects that move by their transform into Box2D as
// kinematic bodies, steps the world, writes dynamic bodies back to their
// objects and collects the contacts that began. Contacts are dispatched after
// the step, outside Box2D's callbacks: a trigger contact when either collider
// is a trigger, a collision contact when both are solid, to both objects'
// components, each with the other object. Pairs that Box2D does not make
// itself (neither body dynamic) are found with Box2D's broad-phase and overlap
// tests. A collider switched off, or on an inactive or destroyed object, sends
// no contacts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/ScenePhysics.h"

namespace eng {

class Scene;
class RigidBody;
class Collider;

class PhysicsWorld : public ScenePhysics {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of `scene` (every scene's physics is a PhysicsWorld: the
  // platform's parts make it).
  static PhysicsWorld& of(Scene& scene);

  // One physics step of `dt` seconds (gravity 9.81 downward).
  void step(float dt) override;
  // Calls the contact hooks for the contacts begun in the last step.
  void dispatch_contacts() override;

  // Called by the physics components when they are created and removed.
  void add(RigidBody& body);
  void remove(RigidBody& body);
  void add(Collider& collider);
  void remove(Collider& collider);

  std::size_t body_count() const;

  // Where the steps' time goes, for the benchmarks: one part of every step
  // timed with two clock reads, either the game's whole step from the start
  // of step() to the end of dispatch_contacts() (the engine calls them one
  // after the other), or Box2D's own b2World::Step alone. Both carry the same
  // two reads; the same ride run once for each gives both figures. Off
  // (null) unless asked.
  struct StepClock {
    enum class Part { game, box2d };
    Part part = Part::game;
    std::uint64_t steps = 0;
    std::uint64_t ns = 0;       // the timed part, summed over `steps`
    std::uint64_t started = 0;  // the game's part: when the step began
  };
  void clock_steps(StepClock* clock) { clock_ = clock; }

 private:
  void dispatch();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  StepClock* clock_ = nullptr;
};

}  // namespace eng
