/*
 * Fits the reference area into a window by the smaller of the two side ratios, and maps window
 * points back by undoing that offset and scale.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>

#include "platform/ui/Widget.h"

namespace eng {

Letterbox Letterbox::fit(int window_w, int window_h) {
  Letterbox lb;
  // The defaults keep scale at 1, so to_reference does not divide by zero.
  if (window_w <= 0 || window_h <= 0) return lb;
  const float ww = static_cast<float>(window_w), wh = static_cast<float>(window_h);
  // A 1920x1200 window gives min(1.5, 1.67) = 1.5, an area of 1920x1080 and y = 60.
  lb.scale = std::min(ww / overlay_width, wh / overlay_height);
  lb.w = overlay_width * lb.scale;
  lb.h = overlay_height * lb.scale;
  lb.x = (ww - lb.w) * 0.5f;
  lb.y = (wh - lb.h) * 0.5f;
  return lb;
}

Vec2 Letterbox::to_reference(Vec2 window) const { return {(window.x - x) / scale, (window.y - y) / scale}; }

Vec2 window_to_reference(int x, int y, int window_w, int window_h) {
  return Letterbox::fit(window_w, window_h).to_reference({static_cast<float>(x), static_cast<float>(y)});
}

}  // namespace eng
