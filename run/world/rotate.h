// rotate: spins a scene object (a wheel) about its own z axis at a fixed rate,
// every frame, whether or not the ride moves.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"

class rotate : public eng::Component {
 public:
  eng::ObjRef obj;     // the object to spin
  float speed = 0.0f;  // degrees per second

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<rotate>& c) {
    c.field("vct", &rotate::vct).field("obj", &rotate::obj).field("speed", &rotate::speed);
  }

 private:
  eng::Vec3 vct;  // only its z is ever set (to 0)
};
