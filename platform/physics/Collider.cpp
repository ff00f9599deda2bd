/*
 * Adds a collider to its scene's physics world on wake, removes it on destruction.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

void Collider::on_wake() { PhysicsWorld::of(scene()).add(*this); }

void Collider::on_destroy() { PhysicsWorld::of(scene()).remove(*this); }

}  // namespace eng
