// RigidBody: a dynamic Box2D body on an object: velocity, gravity scale, mass,
// freezes of horizontal position, vertical position and rotation, and impulses
// in the body's own frame. The colliders of the object and of its children
// without a body of their own are the body's shapes.
#pragma once

#include <cstdint>

#include "platform/core/ClassBuilder.h"

class b2Body;

namespace eng {

class RigidBody : public Component {
 public:
  enum Freeze : std::int32_t { none = 0, position_x = 1, position_y = 2, rotation = 4, all = 7 };

  float mass = 1.0f;
  float gravity_scale = 1.0f;
  std::int32_t constraints = rotation;  // Freeze bits

  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  // Adds an impulse given in the body's own frame (mass x velocity change).
  void add_relative_impulse(Vec2 impulse);
  void set_gravity_scale(float g) { gravity_scale = g; }
  void set_constraints(std::int32_t c) { constraints = c; }
  void freeze_all() { constraints = all; }
  // Clears only the vertical-position freeze.
  void release_vertical() { constraints &= ~position_y; }

  void on_wake() override;
  void on_destroy() override;
  void describe(json& out) const override;

  static void reflect(ClassBuilder<RigidBody>& c) {
    c.field("mass", &RigidBody::mass)
        .field("gravity_scale", &RigidBody::gravity_scale)
        .field("constraints", &RigidBody::constraints)
        .engine_class();
  }

  // The Box2D body, owned by the world (null until the world makes it).
  b2Body* box2d_body() const { return body; }

 private:
  // Only the physics world writes these.
  friend class PhysicsWorld;
  b2Body* body = nullptr;
  // A velocity and an impulse asked for before the body existed; applied when it is made.
  Vec2 pending_velocity{};
  bool has_pending_velocity = false;
  Vec2 pending_impulse{};
  bool in_world = false;
  bool mass_dirty = true;  // shapes, mass or the rotation freeze changed
  float applied_mass = 0;
  Vec2 pre_step{};          // body position before the step, for the freezes
  Vec3 written_position{};  // object position after the last write-back
  float written_rotation = 0;
};

}  // namespace eng
