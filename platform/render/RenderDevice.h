// RenderDevice: the renderer's handle shared with every texture it made and
// left in a cache slot (a picture's, a text label's). Cached textures outlive
// the renderer safely: once the renderer is gone (or reset) they know it and
// never touch SDL again.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Resources.h"

namespace eng {

struct RenderDevice {
  SDL_Renderer* renderer = nullptr;  // null once the renderer is destroyed
  std::uint32_t generation = 0;      // bumped on a device reset: older textures are stale
  // The renderer draws through a GL driver, which scales and tints a copy at
  // no extra cost: one raster of a vector picture, the largest it is drawn
  // at, serves every size and tint. SDL's software renderer scales a copy
  // through temporary surfaces and remakes a texture's blit mapping when the
  // tint changes, so there each size and tint keeps a raster of its own.
  bool scales_free = false;
  // The window's own pixel format (SDL_PIXELFORMAT_UNKNOWN when there is no window).
  Uint32 window_format = SDL_PIXELFORMAT_UNKNOWN;
};

// Rows of a picture that need no blending on SDL's software renderer: fully
// transparent rows are not drawn at all, fully opaque ones are copied from a
// texture of their own without blending (a blend of an opaque pixel gives the
// pixel itself), and only the rest is blended.
struct RowBand {
  int y = 0, h = 0;
  bool opaque = false;  // else mixed: blended from the picture's texture
  int solid_y = 0;      // where an opaque band starts in the solid texture
};

// Where SDL's software renderer keeps a texture's pixels (a streaming
// texture, locked once when made), for copies the renderer writes into the
// window itself; no data when they cannot be read.
struct TexturePixels {
  const Uint32* data = nullptr;
  int pitch = 0;  // in pixels
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
};

// The long runs of fully opaque pixels in each row of a picture, which hide
// whatever was drawn under them, and of fully clear ones, which change nothing.
struct RowRuns {
  struct Run {
    int x0, x1;   // [x0, x1) in the picture
    bool opaque;  // else clear
  };
  std::vector<int> first;  // per row, its first run; one entry more at the end
  std::vector<Run> runs;   // of each row left to right
};

// A texture in a cache slot, with the size it was rasterised at.
struct CachedTexture : BackendCache {
  std::shared_ptr<RenderDevice> device;
  std::uint32_t generation = 0;
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  bool failed = false;  // the file did not decode: drawn as nothing, reported once
  // Every pixel is fully opaque: drawn at full alpha it needs no blending
  // (a plain copy, several times cheaper on the software renderer).
  bool opaque = false;
  // With SDL's software renderer, a picture with transparent or opaque rows:
  // the bands that cover its drawn rows, top to bottom, and the texture of its
  // opaque rows (null when there are none).
  std::vector<RowBand> bands;
  SDL_Texture* solid = nullptr;
  // The pixels of `texture` and of `solid`, where they can be read.
  TexturePixels pixels, solid_pixels;
  // With readable pixels and not opaque throughout: the runs of `texture`'s rows.
  RowRuns runs;

  CachedTexture() = default;
  CachedTexture(const CachedTexture&) = delete;
  CachedTexture& operator=(const CachedTexture&) = delete;
  ~CachedTexture() override { drop(); }

  // True when the texture belongs to `d` and survived its last reset.
  bool valid_for(const std::shared_ptr<RenderDevice>& d) const {
    return device == d && generation == d->generation && texture != nullptr;
  }
  void drop() {
    if (device && device->renderer) {
      if (texture) SDL_DestroyTexture(texture);
      if (solid) SDL_DestroyTexture(solid);
    }
    texture = nullptr;
    solid = nullptr;
    pixels = {};
    solid_pixels = {};
    runs.first.clear();  // their room is kept for the next texture of this slot
    runs.runs.clear();
    bands.clear();
  }
  // Takes a new texture made on `d` (dropping the old one).
  void set(const std::shared_ptr<RenderDevice>& d, SDL_Texture* t, int tw, int th) {
    drop();
    device = d;
    generation = d->generation;
    texture = t;
    w = tw;
    h = th;
  }
};

}  // namespace eng
