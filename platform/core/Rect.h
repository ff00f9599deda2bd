// Rect: a rectangle of the 1280x720 reference overlay (y down), where widgets
// are placed, presses land and provider screens draw.
#pragma once

#include "platform/core/Math.h"

namespace eng {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

inline constexpr float overlay_width = 1280.0f;
inline constexpr float overlay_height = 720.0f;

}  // namespace eng
