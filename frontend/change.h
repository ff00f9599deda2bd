// change: the picture slideshow of the "wait" scene. It shows every picture
// of the "Sprites" folder for one second each, in name order, then loads the
// ride "1".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/render/Image.h"

class change : public eng::Component {
 public:
  std::vector<eng::Picture> s1;  // the folder's pictures, filled at creation
  std::int32_t count = 0;        // index of the picture on screen
  eng::CRef<eng::Image> b1;      // the full-screen image that shows them

  void on_create() override;

  static void reflect(eng::ClassBuilder<change>& c);

 private:
  eng::Routine waitforimage();
};
