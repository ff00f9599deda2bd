#include "platform/physics/Collider.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

void Collider::on_wake() { scene().physics().add(*this); }

void Collider::on_destroy() { scene().physics().remove(*this); }

}  // namespace eng
