#include "platform/render/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"

namespace eng {
namespace {

// The whole pixels of a text's glyphs, and of its outline, at `scale`.
int text_px(float size, float scale) { return std::max(1, static_cast<int>(std::lround(size * scale))); }
int outline_text_px(float width, float scale) {
  return width > 0 ? std::max(1, static_cast<int>(std::lround(width * scale))) : 0;
}

constexpr int max_raster = 4096;

// Vector art keeps at most this many rasters (sizes it is drawn at); a
// picture drawn at more sizes than that is scaled from the nearest raster.
constexpr std::size_t max_rasters = 8;

// One raster of a picture, with the size it was asked to be rasterised at.
struct Raster : CachedTexture {
  int req_w = 0, req_h = 0;
  bool tinted = false;  // vector art: the raster drawn with a colour tint
  int scale_mode = -1;  // the SDL_ScaleMode last set on the texture

  // Vector art drawn at its raster size is copied pixel for pixel; scaled
  // (a picture drawn at more sizes than it keeps rasters of) and bitmaps are
  // smoothed.
  void scale_for(bool svg, float drawn_w, float drawn_h) {
    const bool exact =
        svg && std::abs(drawn_w - static_cast<float>(w)) < 1.0f && std::abs(drawn_h - static_cast<float>(h)) < 1.0f;
    const int mode = exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (mode == scale_mode) return;
    scale_mode = mode;
    SDL_SetTextureScaleMode(texture, static_cast<SDL_ScaleMode>(mode));
  }
};

// A picture's slot: its rasters (a bitmap has one, at its own size; vector
// art one for each whole-pixel size it is drawn at).
struct PictureTexture : BackendCache {
  bool svg = false;
  bool failed = false;  // the file did not decode: drawn as nothing, reported once
  std::vector<std::unique_ptr<Raster>> rasters;

  const Raster* find(int w, int h, bool tinted) const {
    for (const auto& r : rasters)
      if (!svg || (r->req_w == w && r->req_h == h && r->tinted == tinted)) return r.get();
    return nullptr;
  }
  // A raster at least `w` x `h` pixels large, for a renderer that scales for free.
  const Raster* covering(int w, int h) const {
    for (const auto& r : rasters)
      if (!svg || (r->req_w >= w && r->req_h >= h)) return r.get();
    return nullptr;
  }
  // The raster a draw at `w` x `h` takes: with `one_raster` (vector art
  // through a GL driver) one covering it, whatever the tint; else its own.
  const Raster* for_draw(int w, int h, bool tinted, bool one_raster) const {
    return one_raster ? covering(w, h) : find(w, h, svg && tinted);
  }
};

// A text texture with the inputs it was made from. Its texture is kept from
// one text to the next while the text fits in it (`w` x `h` of its top left
// corner show the text): a changing counter is copied into the same texture.
struct TextTexture : CachedTexture {
  std::uint32_t version = 0;
  std::string text;
  int pixel_size = 0, outline_px = 0, align = 1;
  Color color, outline;
  bool made = false;
  int room_w = 0, room_h = 0;  // the texture's own size

  bool fits(const std::shared_ptr<RenderDevice>& d, int tw, int th) const {
    return valid_for(d) && tw <= room_w && th <= room_h;
  }
};

// A text texture's size for text `w` x `h` pixels large at `px` pixels: a
// line has room for a few more glyphs, so that a counter gaining a digit
// keeps its texture; a text of several lines has none.
void text_room(int w, int h, int px, bool one_line, int& room_w, int& room_h) {
  room_w = one_line ? std::max(w, std::min(max_raster, w + 2 * px)) : w;
  room_h = h;
}

// Whether every pixel of a 32-bit surface is fully opaque (false for other depths).
bool all_opaque(const SDL_Surface* s) {
  const Uint32 amask = s->format->Amask;
  if (s->format->BytesPerPixel != 4) return false;
  if (amask == 0) return true;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & amask) != amask) return false;
  }
  return true;
}

// The window's channel order with an alpha byte: SDL's software renderer
// copies a picture in that order into the window without moving channels.
// 0 for a window of another kind.
Uint32 window_order(Uint32 window_format) {
  switch (window_format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888: return SDL_PIXELFORMAT_ARGB8888;
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888: return SDL_PIXELFORMAT_ABGR8888;
    default: return 0;
  }
}

// `s` in `format` (0: as it is); the conversion moves channels, it changes no value.
SDL_Surface* in_format(SDL_Surface* s, Uint32 format) {
  if (!format || s->format->format == format) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format, 0);
  if (!c) return s;
  SDL_FreeSurface(s);
  return c;
}

// Each row of a 32-bit picture with alpha: 0 fully transparent, 1 fully
// opaque, 2 mixed.
int row_kind(const SDL_Surface* s, int y) {
  const Uint32 amask = s->format->Amask;
  const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
  bool clear = true, solid = true;
  for (int x = 0; x < s->w && (clear || solid); ++x) {
    const Uint32 a = row[x] & amask;
    clear = clear && a == 0;
    solid = solid && a == amask;
  }
  return clear ? 0 : (solid ? 1 : 2);
}

// The bands of a picture with transparent or opaque rows (none when every
// row is mixed, nothing to gain), and the surface of its opaque rows.
std::vector<RowBand> row_bands(const SDL_Surface* s, int& solid_rows) {
  std::vector<RowBand> bands;
  solid_rows = 0;
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) return bands;
  bool gain = false;
  for (int y = 0, last = -1; y < s->h; ++y) {
    const int kind = row_kind(s, y);
    gain = gain || kind != 2;
    if (kind == 0) {
      last = 0;
      continue;
    }
    if (kind != last) bands.push_back({y, 0, kind == 1, solid_rows});
    ++bands.back().h;
    if (kind == 1) ++solid_rows;
    last = kind;
  }
  if (!gain) bands.clear();
  return bands;
}

// A texture of `s` for SDL's software renderer, with where its pixels are:
// a streaming texture, which that renderer keeps in memory as it is, so the
// renderer can copy its pixels into the window itself. A plain texture (its
// pixels unread) for a format other than the two 32-bit orders of pictures.
SDL_Texture* readable_texture(SDL_Renderer* r, SDL_Surface* s, TexturePixels& px) {
  const Uint32 f = s->format->format;
  if (f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_ABGR8888) return SDL_CreateTextureFromSurface(r, s);
  SDL_Texture* t = SDL_CreateTexture(r, f, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
  Uint32 made = 0;
  void* data = nullptr;
  int pitch = 0;
  if (!t || SDL_QueryTexture(t, &made, nullptr, nullptr, nullptr) != 0 || made != f ||
      SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0 || SDL_LockTexture(t, nullptr, &data, &pitch) != 0) {
    if (t) SDL_DestroyTexture(t);
    return SDL_CreateTextureFromSurface(r, s);
  }
  SDL_UnlockTexture(t);
  px = {static_cast<const Uint32*>(data), pitch / 4, f};
  return t;
}

// The runs of at least a few fully opaque or fully clear pixels in each row of a 32-bit picture.
// Filled into `out`, whose room is kept.
void row_runs(const SDL_Surface* s, RowRuns& out) {
  constexpr int shortest = 16;
  out.first.clear();
  out.runs.clear();
  const Uint32 amask = s->format->Amask;
  out.first.reserve(static_cast<std::size_t>(s->h) + 1);
  for (int y = 0; y < s->h; ++y) {
    out.first.push_back(static_cast<int>(out.runs.size()));
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w;) {
      const Uint32 a = row[x] & amask;
      const int start = x;
      if (a != amask && a != 0) {
        ++x;
        continue;
      }
      while (x < s->w && (row[x] & amask) == a) ++x;
      if (x - start >= shortest) out.runs.push_back({start, x, a == amask});
    }
  }
  out.first.push_back(static_cast<int>(out.runs.size()));
}

// The opaque rows of `s`, one under the other, as a texture in the window's
// channel order, copied without blending.
SDL_Texture* solid_texture(SDL_Renderer* r, const SDL_Surface* s, const std::vector<RowBand>& bands, int rows,
                           Uint32 format, TexturePixels& px) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w, rows, 32, s->format->format);
  if (!out) return nullptr;
  for (const RowBand& b : bands) {
    if (!b.opaque) continue;
    for (int k = 0; k < b.h; ++k)
      std::memcpy(static_cast<Uint8*>(out->pixels) + (b.solid_y + k) * out->pitch,
                  static_cast<const Uint8*>(s->pixels) + (b.y + k) * s->pitch, static_cast<std::size_t>(s->w) * 4);
  }
  out = in_format(out, format);
  SDL_Texture* t = readable_texture(r, out, px);
  SDL_FreeSurface(out);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  return t;
}

}  // namespace

int raster_px(float drawn) { return std::clamp(static_cast<int>(std::ceil(drawn)), 1, max_raster); }

TextureCache::TextureCache(std::shared_ptr<RenderDevice> device, const std::filesystem::path& content_dir, Log& log)
    : device_(std::move(device)), raster_(content_dir, log), log_(log) {}

// A picture's slot holds only what picture() put there, a text slot only what
// text() put there: the casts below read back their own entries.
const CachedTexture* TextureCache::picture(const Picture& p, float want_w, float want_h, bool tinted) {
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
  // Rasters of an earlier renderer (or from before a device reset) are gone.
  std::erase_if(entry->rasters, [this](const std::unique_ptr<Raster>& x) { return !x->valid_for(device_); });
  int ww = raster_px(want_w);
  int wh = raster_px(want_h);
  // Through a GL driver vector art keeps one raster, the largest it is drawn
  // at (of every tint), and the driver scales it down for smaller copies.
  const bool one_raster = entry->svg && device_->scales_free;
  if (!entry->svg || one_raster) tinted = false;
  if (const Raster* found = entry->for_draw(ww, wh, tinted, one_raster)) {
    auto* raster = const_cast<Raster*>(found);
    raster->scale_for(entry->svg, want_w, want_h);
    return raster;
  }
  if (one_raster && !entry->rasters.empty()) {
    // Drawn larger than its raster, one way or both: a raster covering both
    // sizes takes its place.
    ww = std::max(ww, entry->rasters.front()->req_w);
    wh = std::max(wh, entry->rasters.front()->req_h);
    entry->rasters.clear();
  }
  if (entry->rasters.size() >= max_rasters) {
    // Drawn at too many sizes: the smallest raster at least as large, else
    // the largest; one with the same tint state when there is one.
    const bool any_same = std::any_of(entry->rasters.begin(), entry->rasters.end(),
                                      [tinted](const std::unique_ptr<Raster>& x) { return x->tinted == tinted; });
    Raster* best = nullptr;
    for (const auto& x : entry->rasters) {
      if (any_same && x->tinted != tinted) continue;
      const bool covers = x->req_w >= ww && x->req_h >= wh;
      const bool best_covers = best && best->req_w >= ww && best->req_h >= wh;
      const long area = static_cast<long>(x->req_w) * x->req_h;
      const long best_area = best ? static_cast<long>(best->req_w) * best->req_h : 0;
      if (!best || (covers && (!best_covers || area < best_area)) || (!covers && !best_covers && area > best_area))
        best = x.get();
    }
    best->scale_for(entry->svg, want_w, want_h);
    return best;
  }

  SDL_Surface* surface = fetch_ ? fetch_->take(p, ww, wh, tinted) : nullptr;
  if (!surface && later_) surface = later_->take(p, ww, wh, tinted);
  std::string why;
  if (!surface) surface = PictureFetch::decode(p, ww, wh, &why);
  // SDL's software renderer: an opaque picture in the window's channel order
  // is copied into it without moving channels.
  const bool software = !device_->scales_free;
  const Uint32 order = software ? window_order(device_->window_format) : 0;
  const bool opaque = surface && all_opaque(surface);
  if (surface && opaque) surface = in_format(surface, order);
  TexturePixels pixels;
  SDL_Texture* t = nullptr;
  if (surface) t = software ? readable_texture(r, surface, pixels) : SDL_CreateTextureFromSurface(r, surface);
  if (!t) {
    if (surface) why = SDL_GetError();
    log_.error("render: cannot decode the picture \"" + p.data->path.string() + "\": " + why);
    if (surface) SDL_FreeSurface(surface);
    entry->rasters.clear();
    entry->failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto raster = std::make_unique<Raster>();
  raster->set(device_, t, surface->w, surface->h);
  raster->req_w = entry->svg ? ww : 0;
  raster->req_h = entry->svg ? wh : 0;
  raster->tinted = tinted;
  raster->opaque = opaque;
  raster->pixels = pixels;
  if (pixels.data && !opaque && surface->format->Amask != 0) row_runs(surface, raster->runs);
  if (software && !opaque) {
    int rows = 0;
    raster->bands = row_bands(surface, rows);
    if (rows > 0) raster->solid = solid_texture(r, surface, raster->bands, rows, order, raster->solid_pixels);
    // Without a texture for its opaque rows the picture is blended whole.
    if (rows > 0 && !raster->solid) raster->bands.clear();
  }
  raster->scale_for(entry->svg, want_w, want_h);
  SDL_FreeSurface(surface);
  entry->rasters.push_back(std::move(raster));
  return entry->rasters.back().get();
}

bool TextureCache::has(const Picture& p, float want_w, float want_h, bool tinted) const {
  const auto* entry = p ? static_cast<const PictureTexture*>(p.data->cache.get()) : nullptr;
  if (!entry) return false;
  if (entry->failed) return true;
  const Raster* found =
      entry->for_draw(raster_px(want_w), raster_px(want_h), tinted, entry->svg && device_->scales_free);
  return found && found->valid_for(device_);
}

const CachedTexture* TextureCache::reserve_text(std::unique_ptr<BackendCache>& slot, float w, float h) {
  SDL_Renderer* r = device_->renderer;
  const int room_w = std::min(max_raster, static_cast<int>(std::ceil(w)));
  const int room_h = std::min(max_raster, static_cast<int>(std::ceil(h)));
  if (!r || slot || room_w <= 0 || room_h <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, room_w, room_h);
  if (!t) return nullptr;  // made with the first text instead
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto entry = std::make_unique<TextTexture>();
  entry->set(device_, t, room_w, room_h);
  entry->room_w = room_w;
  entry->room_h = room_h;
  slot = std::move(entry);
  return static_cast<const CachedTexture*>(slot.get());
}

void TextureCache::warm_text(float size, float outline_width, float scale) {
  raster_.warm(text_px(size, scale), outline_text_px(outline_width, scale));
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
  const int px = text_px(size, scale);
  const int opx = outline_text_px(outline_width, scale);
  const Color rgb{color.r, color.g, color.b, 255};
  const bool same = entry->made && entry->device == device_ && entry->generation == device_->generation &&
                    entry->version == version && entry->pixel_size == px && entry->outline_px == opx &&
                    entry->align == align && entry->color == rgb && entry->outline == outline && entry->text == text;
  if (same) return entry->texture ? entry : nullptr;

  entry->made = true;
  entry->version = version;
  entry->text = text;
  entry->pixel_size = px;
  entry->outline_px = opx;
  entry->align = align;
  entry->color = rgb;
  entry->outline = outline;
  const TextPixels* s = raster_.render(text, px, rgb, opx, outline, align);
  if (!s) {
    entry->drop();
    entry->device = device_;
    entry->generation = device_->generation;
    return nullptr;
  }
  if (!entry->fits(device_, s->w, s->h)) {
    int room_w = 0, room_h = 0;
    text_room(s->w, s->h, px, text.find('\n') == std::string::npos, room_w, room_h);
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, room_w, room_h);
    if (!t) {
      entry->drop();
      entry->device = device_;
      entry->generation = device_->generation;
      return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    entry->set(device_, t, s->w, s->h);
    entry->room_w = room_w;
    entry->room_h = room_h;
  }
  const SDL_Rect used{0, 0, s->w, s->h};
  SDL_UpdateTexture(entry->texture, &used, s->px.data(), s->pitch());
  entry->w = s->w;
  entry->h = s->h;
  return entry;
}

}  // namespace eng
