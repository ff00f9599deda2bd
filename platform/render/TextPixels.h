// TextPixels: a text's ARGB8888 pixels, rows packed, in a buffer that keeps
// its capacity from one text to the next (a text change allocates only when
// it needs more room than any before it).
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace eng {

struct TextPixels {
  std::vector<Uint32> px;
  int w = 0, h = 0;

  // `width` x `height` pixels, every one 0 (no stale pixel of an earlier text).
  void reset(int width, int height) {
    w = std::max(0, width);
    h = std::max(0, height);
    px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
  }
  Uint32* row(int y) { return px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); }
  const Uint32* row(int y) const { return px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); }
  int pitch() const { return w * 4; }
  bool empty() const { return w == 0 || h == 0; }
};

}  // namespace eng
