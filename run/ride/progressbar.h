// progressbar: a small fill bar of the ride that fills while the ride moves
// and, once full, takes the parachute off the rider and starts over.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"

class progressbar : public eng::Behaviour<progressbar> {
 public:
  eng::ObjRef loadingBar;
  eng::ObjRef progressBar;
  float currentAmount = 0.0f;
  float speed = 0.0f;

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<progressbar>& c);
};
