// Canvas: immediate drawing on the 1280x720 reference overlay, for screens that
// are not scene objects (the simulated adverts and game-services screens).
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/core/Resources.h"

namespace eng {

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void fill(Rect r, Color c, float corner_radius = 0) = 0;
  virtual void picture(const Picture& p, Rect r, float alpha = 1) = 0;
  // Text centred on `centre` (align 1), or starting (0) / ending (2) there.
  virtual void text(const std::string& t, Vec2 centre, float size, Color c, int align = 1) = 0;
};

}  // namespace eng
