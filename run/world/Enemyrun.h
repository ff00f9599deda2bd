// Enemyrun: the mover of an oncoming obstacle (a cyclist riding toward the
// rider). While the ride moves it runs left at its own, faster column of the
// schedule, holding its local height; it removes itself at the remover.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"
#include "platform/render/Animator.h"

class Enemyrun : public eng::Behaviour<Enemyrun> {
 public:
  eng::Vec2 vct;  // running local position, from the creation position
  float speed = 0.0f;
  eng::CRef<eng::Animator> enemyAnimator;

  void on_create() override;
  void on_frame() override;
  void on_collision(eng::GameObject& other) override;

  static void reflect(eng::ClassBuilder<Enemyrun>& c) {
    c.instance()
        .field("vct", &Enemyrun::vct)
        .field("speed", &Enemyrun::speed)
        .field("enemyAnimator", &Enemyrun::enemyAnimator);
  }
};
