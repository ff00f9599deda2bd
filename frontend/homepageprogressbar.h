// homepageprogressbar: the loading bar of the start-up screen. It fills at
// `speed` units a second up to 100, shows the percentage, and two seconds
// after it is full loads the home screen "Homepage".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/render/TextLabel.h"

class homepageprogressbar : public eng::Component {
 public:
  eng::ObjRef loadingBar;          // carries the fill Image
  float currentAmount = 0.0f;      // 0 up to 100
  eng::CRef<eng::TextLabel> text;  // the percentage
  float speed = 0.0f;              // fill units per second

  void on_frame() override;

  static void reflect(eng::ClassBuilder<homepageprogressbar>& c);

 private:
  eng::Routine Wait();
  bool waiting_ = false;  // Wait runs once, so "Homepage" is loaded once
};
