#include "platform/render/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace eng {
namespace {

constexpr int max_raster = 4096;

// A picture's texture, with what it was asked to be rasterised at.
struct PictureTexture : CachedTexture {
  bool svg = false;
  int req_w = 0, req_h = 0;
  int scale_mode = -1;  // the SDL_ScaleMode last set on the texture

  // Vector art drawn at its raster size is copied pixel for pixel; scaled
  // (a picture shown at several sizes keeps its largest raster) and bitmaps
  // are smoothed.
  void scale_for(float drawn_w, float drawn_h) {
    const bool exact = svg && std::abs(drawn_w - static_cast<float>(w)) < 1.0f &&
                       std::abs(drawn_h - static_cast<float>(h)) < 1.0f;
    const int mode = exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (mode == scale_mode) return;
    scale_mode = mode;
    SDL_SetTextureScaleMode(texture, static_cast<SDL_ScaleMode>(mode));
  }
};

// A text texture with the inputs it was made from.
struct TextTexture : CachedTexture {
  std::uint32_t version = 0;
  std::string text;
  int pixel_size = 0, outline_px = 0, align = 1;
  Color color, outline;
  bool made = false;
};

}  // namespace

int raster_px(float drawn) { return std::clamp(static_cast<int>(std::ceil(drawn)), 1, max_raster); }

TextureCache::TextureCache(std::shared_ptr<RenderDevice> device, const std::filesystem::path& content_dir, Log& log)
    : device_(std::move(device)), raster_(content_dir, log), log_(log) {}

// A picture's slot holds only what picture() put there, a text slot only what
// text() put there: the casts below read back their own entries.
const CachedTexture& TextureCache::entry_of(const Picture& p) {
  return *static_cast<const PictureTexture*>(p.data->cache.get());
}

SDL_Texture* TextureCache::picture(const Picture& p, float want_w, float want_h) {
  SDL_Renderer* r = device_->renderer;
  if (!p || !r) return nullptr;
  auto* entry = static_cast<PictureTexture*>(p.data->cache.get());
  if (!entry) {
    auto fresh = std::make_unique<PictureTexture>();
    fresh->svg = PictureFetch::is_vector(p);
    entry = fresh.get();
    p.data->cache = std::move(fresh);
  }
  if (entry->failed) return nullptr;
  const int ww = raster_px(want_w);
  const int wh = raster_px(want_h);
  const bool current = entry->valid_for(device_);
  if (current && (!entry->svg || (ww <= entry->req_w && wh <= entry->req_h))) {
    entry->scale_for(want_w, want_h);
    return entry->texture;
  }

  // Grow only: a picture drawn at several sizes keeps the largest.
  int req_w = current ? std::max(ww, entry->req_w) : ww;
  int req_h = current ? std::max(wh, entry->req_h) : wh;
  SDL_Surface* surface = fetch_ ? fetch_->take(p, req_w, req_h, req_w, req_h) : nullptr;
  if (!surface && later_) surface = later_->take(p, req_w, req_h, req_w, req_h);
  if (!surface) surface = PictureFetch::decode(p, req_w, req_h);
  if (!entry->svg) req_w = req_h = 0;
  SDL_Texture* t = surface ? SDL_CreateTextureFromSurface(r, surface) : nullptr;
  if (!t) {
    log_.error("render: cannot decode the picture \"" + p.data->path.string() + "\": " + IMG_GetError());
    if (surface) SDL_FreeSurface(surface);
    entry->drop();
    entry->failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  entry->set(device_, t, surface->w, surface->h);
  entry->req_w = req_w;
  entry->req_h = req_h;
  entry->scale_mode = -1;
  entry->scale_for(want_w, want_h);
  SDL_FreeSurface(surface);
  return t;
}

bool TextureCache::has(const Picture& p, float want_w, float want_h) const {
  const auto* entry = p ? static_cast<const PictureTexture*>(p.data->cache.get()) : nullptr;
  if (!entry) return false;
  if (entry->failed) return true;
  return entry->valid_for(device_) &&
         (!entry->svg || (raster_px(want_w) <= entry->req_w && raster_px(want_h) <= entry->req_h));
}

const CachedTexture* TextureCache::text(std::unique_ptr<BackendCache>& slot, std::uint32_t version,
                                        const std::string& text, float size, Color color, float outline_width,
                                        Color outline, int align, float scale) {
  SDL_Renderer* r = device_->renderer;
  if (!r) return nullptr;
  auto* entry = static_cast<TextTexture*>(slot.get());
  if (!entry) {
    slot = std::make_unique<TextTexture>();
    entry = static_cast<TextTexture*>(slot.get());
  }
  const int px = std::max(1, static_cast<int>(std::lround(size * scale)));
  const int opx = outline_width > 0 ? std::max(1, static_cast<int>(std::lround(outline_width * scale))) : 0;
  const Color rgb{color.r, color.g, color.b, 255};
  const bool same = entry->made && entry->device == device_ && entry->generation == device_->generation &&
                    entry->version == version && entry->pixel_size == px && entry->outline_px == opx &&
                    entry->align == align && entry->color == rgb && entry->outline == outline && entry->text == text;
  if (same) return entry->texture ? entry : nullptr;

  entry->drop();
  entry->device = device_;
  entry->generation = device_->generation;
  entry->made = true;
  entry->version = version;
  entry->text = text;
  entry->pixel_size = px;
  entry->outline_px = opx;
  entry->align = align;
  entry->color = rgb;
  entry->outline = outline;
  SDL_Surface* s = raster_.render(text, px, rgb, opx, outline, align);
  if (!s) return nullptr;
  if (SDL_Texture* t = SDL_CreateTextureFromSurface(r, s)) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    entry->set(device_, t, s->w, s->h);
  }
  SDL_FreeSurface(s);
  return entry->texture ? entry : nullptr;
}

}  // namespace eng
