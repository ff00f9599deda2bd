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
#include <memory>

namespace eng {

class Scene;
class RigidBody;
class Collider;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One physics step of `dt` seconds (gravity 9.81 downward).
  void step(float dt);
  // Calls the contact hooks for the contacts begun in the last step.
  void dispatch_contacts();

  // Called by the physics components when they are created and removed.
  void add(RigidBody& body);
  void remove(RigidBody& body);
  void add(Collider& collider);
  void remove(Collider& collider);

  std::size_t body_count() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
