// Continuefromhereprogressbar: the countdown bar of the continue panel. It
// runs only while the panel shows (it sits inside it); when it is full the
// offer ends with the game-over sequence. It is never reset during a ride, so
// a second offer counts on from where the first one stopped.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"

class Continuefromhereprogressbar : public eng::Behaviour<Continuefromhereprogressbar> {
 public:
  eng::ObjRef loadingbar;
  float currentAmount = 0.0f;
  float speed = 0.0f;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<Continuefromhereprogressbar>& c);
};
