/*
 * Passes velocity and impulses straight to the Box2D body, or, when there is none yet, stores them
 * and has the world make the body, which takes them up.
 */
#include "platform/physics/RigidBody.h"

#include <box2d/box2d.h>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

Vec2 RigidBody::velocity() const {
  if (!body) return has_pending_velocity ? pending_velocity : Vec2{};
  const b2Vec2& v = body->GetLinearVelocity();
  return {v.x, v.y};
}

void RigidBody::set_velocity(Vec2 v) {
  if (!body) {
    // The world makes the body now and applies this to it.
    pending_velocity = v;
    has_pending_velocity = true;
    PhysicsWorld::of(scene()).add(*this);
    return;
  }
  body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

void RigidBody::add_relative_impulse(Vec2 impulse) {
  if (!body) {
    // Summed, not replaced; make_body sets the mass first, then applies and clears the sum.
    pending_impulse.x += impulse.x;
    pending_impulse.y += impulse.y;
    PhysicsWorld::of(scene()).add(*this);
    return;
  }
  b2Body* b = body;
  // At a 90 degree angle, an impulse of (1, 0) pushes along world (0, 1).
  b->ApplyLinearImpulseToCenter(b->GetWorldVector(b2Vec2(impulse.x, impulse.y)), true);
}

// Does nothing if an earlier setter call already added the body.
void RigidBody::on_wake() { PhysicsWorld::of(scene()).add(*this); }

void RigidBody::on_destroy() { PhysicsWorld::of(scene()).remove(*this); }

void RigidBody::describe(json& out) const {
  const Vec2 v = velocity();
  out["velocity"] = json::array({v.x, v.y});
  out["constraints"] = constraints;
  out["gravity_scale"] = gravity_scale;
}

}  // namespace eng
