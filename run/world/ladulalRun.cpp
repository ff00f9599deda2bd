/*
 * Shifts the runner right by speed times the frame time while laddulalRun is set, a flag that code
 * outside this class has to raise.
 */
#include "run/world/ladulalRun.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

// A true flag loaded before creation is dropped here, so the runner starts out standing.
void ladulalRun::on_create() {
  instance = this;
  laddulalAnimator = eng::CRef<eng::Animator>(object().get<eng::Animator>());
  laddulalRun = false;
}

void ladulalRun::on_frame() {
  if (laddulalRun) object().translate({speed * engine().time().delta(), 0.0f});
}

void ladulalRun::reflect(eng::ClassBuilder<ladulalRun>& c) {
  c.instance()
      .field("speed", &ladulalRun::speed)
      .field("laddulalRun", &ladulalRun::laddulalRun)
      .field("laddulalAnimator", &ladulalRun::laddulalAnimator);
}
