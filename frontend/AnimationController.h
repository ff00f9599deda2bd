// AnimationController: keeps its object's animation controller at creation;
// its two operations are placeholders for buttons and do nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/Animator.h"

class AnimationController : public eng::Component {
 public:
  eng::CRef<eng::Animator> myAnimator;

  void on_create() override;
  void exit();
  void startAni();

  static void reflect(eng::ClassBuilder<AnimationController>& c);
};
