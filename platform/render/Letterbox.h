// Letterbox: where the 1280x720 reference (16:9) sits inside a window of any
// size, with black bars on the sides or at the top and bottom, and the mapping
// of window pixels back to reference points (for pointer presses).
#pragma once

#include "platform/core/Math.h"

namespace eng {

struct Letterbox {
  float x = 0, y = 0;  // top left of the reference area, window pixels
  float w = 1280, h = 720;
  float scale = 1;  // window pixels per reference pixel

  // The largest 16:9 area centred in a window of `window_w` x `window_h` pixels.
  static Letterbox fit(int window_w, int window_h);

  // A reference point (y down) in window pixels.
  Vec2 to_window(Vec2 reference) const { return {x + reference.x * scale, y + reference.y * scale}; }
  Vec2 to_reference(Vec2 window) const;
};

// The reference point under window pixel (x, y); points on the bars fall
// outside 0..1280 x 0..720.
Vec2 window_to_reference(int x, int y, int window_w, int window_h);

}  // namespace eng
