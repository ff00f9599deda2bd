// PixelCopy: copies rows of a 32-bit picture into a window's pixels giving the
// very bytes SDL's software blitter gives for the same copy, several pixels at
// a time: the renderer's plain copies into the window take this path.
#pragma once

#include <SDL.h>

namespace eng {

class PixelCopy {
 public:
  // Whether a row of `src_format` pixels copies into `dst_format` pixels here,
  // blended (SDL_BLENDMODE_BLEND, no colour or alpha mod) or not
  // (SDL_BLENDMODE_NONE): a picture in the window's channel order copied or
  // blended, or one in RGBA byte order blended, into a 32-bit window.
  static bool handles(Uint32 src_format, Uint32 dst_format, bool blend);
  // Copies `n` pixels of `src` over `dst` as SDL_BlitSurface does with
  // those formats and that blend mode (a combination `handles` accepts).
  static void row(const Uint32* src, Uint32* dst, int n, Uint32 src_format, Uint32 dst_format, bool blend);
  // Copies `n` pixels of `src`, every one of them opaque, giving the bytes
  // `row` gives blending them (into either window format): no blending needed.
  static void opaque_row(const Uint32* src, Uint32* dst, int n, Uint32 src_format);
  // Eight pixels at a time where the processor can (the default there), or
  // four; returns whether eight are done now.
  static bool use_wide(bool wide);
};

}  // namespace eng
