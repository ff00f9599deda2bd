/*
 * Looks up the Animator on the component's own object once, at creation, and exposes that
 * reference and two empty operations by name through reflection.
 */
#include "frontend/AnimationController.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/GameObject.h"

void AnimationController::reflect(eng::ClassBuilder<AnimationController>& c) {
  c.field("myAnimator", &AnimationController::myAnimator)
      .op("exit", &AnimationController::exit)
      .op("startAni", &AnimationController::startAni);
}

void AnimationController::on_create() { myAnimator = eng::CRef<eng::Animator>(object().get<eng::Animator>()); }

void AnimationController::exit() {}

void AnimationController::startAni() {}
