// Collider: a Box2D shape on an object: a box or a circle, offset from the
// object's position, solid or a trigger (a Box2D sensor). Switching `enabled`
// off, or the object becoming inactive, takes it out of contacts.
#pragma once

#include <cstdint>

#include "platform/core/ClassBuilder.h"

class b2Body;
class b2Fixture;

namespace eng {

class RigidBody;

class Collider : public Component {
 public:
  Vec2 offset{0, 0};
  bool trigger = false;
  bool enabled = true;

  void on_wake() override;
  void on_destroy() override;
  void set_enabled(bool on) { enabled = on; }

  // The Box2D shape, owned by the world (null while the collider is not in it).
  b2Fixture* box2d_fixture() const { return fixture; }
  // The kinematic or static body made for it when it has no RigidBody, else null.
  b2Body* box2d_own_body() const { return own_body; }

 private:
  // Only the physics world writes these.
  friend class PhysicsWorld;
  b2Fixture* fixture = nullptr;
  b2Body* own_body = nullptr;
  std::uint32_t physics_id = 0;          // arrival order in the world, 0 while not in it
  RigidBody* host = nullptr;             // the body this is a shape of, nullptr with an own body
  bool live = false;                     // took part in the last step
  bool sensor = false;                   // what its fixture was told: a sensor or not
  bool body_enabled = false;             // with an own body: whether Box2D has it switched on
  bool moved = false;                    // its own body moved or came back in this step
  std::int32_t proxy = -1;               // its place among the non-dynamic colliders, -1 when out
  Vec2 box_low{}, box_high{};            // with an own body: its shape's box where it is placed
  Vec2 fat_low{}, fat_high{};            // and its proxy's box among the non-dynamic colliders
  Vec2 shape_low{}, shape_high{};        // its shape's extent in its body's frame
  float shape_radius = 0;                // and the rounding Box2D adds around it
  Vec2 placed_at{};                      // with an own body: where the game last put it,
  float placed_angle = 0;                // at what angle (radians),
  float placed_sin = 0, placed_cos = 1;  // and that angle's sine and cosine
};

class BoxCollider : public Collider {
 public:
  Vec2 size{1, 1};
  static void reflect(ClassBuilder<BoxCollider>& c) {
    c.field("offset", &Collider::offset)
        .field("trigger", &Collider::trigger)
        .field("enabled", &Collider::enabled)
        .field("size", &BoxCollider::size)
        .engine_class();
  }
};

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;
  static void reflect(ClassBuilder<CircleCollider>& c) {
    c.field("offset", &Collider::offset)
        .field("trigger", &Collider::trigger)
        .field("enabled", &Collider::enabled)
        .field("radius", &CircleCollider::radius, {0, world_limit})
        .engine_class();
  }
};

}  // namespace eng
