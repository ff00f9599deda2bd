// ladulalRun: the runner of the chase after a crash. It stands still until the
// crash sequence sets laddulalRun, then runs to the right at its own speed,
// whether or not the ride is moving.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/Animator.h"

class ladulalRun : public eng::Behaviour<ladulalRun> {
 public:
  float speed = 0.0f;
  bool laddulalRun = false;
  eng::CRef<eng::Animator> laddulalAnimator;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<ladulalRun>& c);
};
