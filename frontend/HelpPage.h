// HelpPage: the help scene shown before the first ride; closing it goes on to
// the slideshow "wait".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

class HelpPage : public eng::Component {
 public:
  void close();

  static void reflect(eng::ClassBuilder<HelpPage>& c);
};
