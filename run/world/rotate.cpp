/*
 * Turns the referenced object by speed times the frame time, skipping frames in which the
 * reference is empty.
 */
#include "run/world/rotate.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

void rotate::on_create() { vct.z = 0.0f; }

void rotate::on_frame() {
  if (eng::GameObject* o = obj.get()) o->rotate_z(speed * engine().time().delta());
}
