// TextureCache: the renderer's textures, kept in the cache slot of what they
// show. A bitmap is decoded once per file; vector art is rasterised once for
// each whole-pixel size it is drawn at, so it is copied without scaling (with
// a GL driver, which scales for free, once at the largest size it is drawn
// at: its smaller copies are scaled down from that raster); a
// text texture is rebuilt
// only when its text, look or pixel size changes. Textures made from the first
// scene's surfaces come from the PictureFetch decoded before the window, and
// those of the pictures a scene shows after its first frame from the one the
// renderer starts when it prepares that scene.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"
#include "platform/render/PictureFetch.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextRaster.h"

namespace eng {

class Log;

// The whole pixels a picture drawn `drawn` pixels long is rasterised at.
int raster_px(float drawn);

class TextureCache {
 public:
  TextureCache(std::shared_ptr<RenderDevice> device, const std::filesystem::path& content_dir, Log& log);

  // The picture's texture for drawing it `want_w` x `want_h` pixels large:
  // vector art rasterised at those whole pixels (up to a few sizes a picture;
  // beyond, the nearest raster), a bitmap at its own size; with the size it
  // has. Vector art drawn with a colour tint (`tinted`) has rasters of its
  // own: the software renderer remakes a texture's blit mapping (a heap
  // allocation) whenever a copy turns the colour tint on or off. Null when it
  // cannot be drawn.
  const CachedTexture* picture(const Picture& p, float want_w, float want_h, bool tinted = false);
  // A text texture in `slot` for the text at `size` reference pixels shown at
  // `scale` window pixels per reference pixel: rebuilt only when one of these
  // inputs changes.
  const CachedTexture* text(std::unique_ptr<BackendCache>& slot, std::uint32_t version, const std::string& text,
                            float size, Color color, float outline_width, Color outline, int align, float scale);

  // A text texture in the empty `slot`, room for a text of `w` x `h` window
  // pixels (a label's box) before it has any, so that its first text needs
  // only to be drawn into it; null when none is made.
  const CachedTexture* reserve_text(std::unique_ptr<BackendCache>& slot, float w, float h);
  // Readies the fonts of a text at `size` reference pixels with an outline of
  // `outline_width`, shown at `scale` (see TextRaster::warm).
  void warm_text(float size, float outline_width, float scale);

  // Whether the picture has its texture for `want_w` x `want_h` pixels (or failed to decode).
  bool has(const Picture& p, float want_w, float want_h, bool tinted = false) const;

  void set_fetch(std::unique_ptr<PictureFetch> fetch) { fetch_ = std::move(fetch); }
  // Lets the fetch go (the first scene is prepared).
  void drop_fetch() { fetch_.reset(); }
  // The pictures a scene shows after its first frame, decoding meanwhile;
  // picture() takes its surfaces from here too (waiting when it must).
  void set_later(std::unique_ptr<PictureFetch> later) { later_ = std::move(later); }
  PictureFetch* later() const { return later_.get(); }
  void drop_later() { later_.reset(); }

 private:
  std::shared_ptr<RenderDevice> device_;
  TextRaster raster_;
  Log& log_;
  std::unique_ptr<PictureFetch> fetch_;
  std::unique_ptr<PictureFetch> later_;
};

}  // namespace eng
