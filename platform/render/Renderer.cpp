#include "platform/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Overlay.h"
#include "platform/core/Scene.h"
#include "platform/render/Animator.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PixelCopy.h"
#include "platform/render/PngEncoder.h"
#include "platform/render/ScreenCanvas.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"

namespace eng {
namespace {

constexpr float pixels_per_unit = 64.0f;
constexpr float half_view_w = overlay_width / pixels_per_unit / 2;   // 10 units
constexpr float half_view_h = overlay_height / pixels_per_unit / 2;  // 5.625 units
// Calls `fn(picture, w, h, tint)` for every picture the scene's objects may
// show (only active objects' when `active_only`), at the window pixel size
// `lb` draws it at, with the tint it is drawn with: sprites, their animation
// frames, particles (which fade: never at full alpha) and images. Images
// switched off are left out with `active_only` (the first frame draws none).
template <class Fn>
void for_each_picture(const Scene& scene, const DrawClasses& k, const Letterbox& lb, bool active_only, Fn&& fn) {
  for (const auto& o : scene.objects()) {
    if (o->destroyed() || (active_only && !o->active_in_hierarchy())) continue;
    float sprite_w = 0, sprite_h = 0;
    Color sprite_tint;
    for (const auto& c : o->components()) {
      switch (k.kind(c->class_def())) {
        case DrawKind::sprite: {
          const auto* s = static_cast<const Sprite*>(c.get());
          sprite_w = std::abs(s->size.x) * pixels_per_unit * lb.scale;
          sprite_h = std::abs(s->size.y) * pixels_per_unit * lb.scale;
          sprite_tint = s->color;
          if (s->picture && sprite_w > 0 && sprite_h > 0) fn(s->picture, sprite_w, sprite_h, sprite_tint);
          break;
        }
        case DrawKind::emitter: {
          const auto* e = static_cast<const ParticleEmitter*>(c.get());
          const float px = std::max(1.0f, e->size * pixels_per_unit * lb.scale);
          const Color fading{e->color.r, e->color.g, e->color.b, static_cast<unsigned char>(e->color.a / 2)};
          if (e->picture) fn(e->picture, px, px, fading);
          break;
        }
        case DrawKind::image: {
          const auto* img = static_cast<const Image*>(c.get());
          if (active_only && !img->enabled) break;
          const Rect r = img->rect();
          if (img->shown_picture() && r.w > 0 && r.h > 0)
            fn(img->shown_picture(), r.w * lb.scale, r.h * lb.scale, img->color);
          break;
        }
        case DrawKind::label:
        case DrawKind::animator:
        case DrawKind::none: break;
      }
    }
    // An animation's frames are shown by the object's sprite, at its size.
    if (sprite_w <= 0 || sprite_h <= 0) continue;
    for (const auto& c : o->components())
      if (k.kind(c->class_def()) == DrawKind::animator)
        for (const AnimState& state : static_cast<const Animator*>(c.get())->states)
          for (const Picture& frame : state.frames)
            if (frame) fn(frame, sprite_w, sprite_h, sprite_tint);
  }
}

// A copy drawn within a pixel of its source's size is meant to show the
// texture at its own size: the destination becomes exactly that size at whole
// pixels, so the software renderer copies pixel for pixel instead of taking
// its scaling path (with a temporary buffer) for a fraction of a pixel.
// A fully opaque picture drawn at full alpha is copied without blending, the
// same pixels at a fraction of the cost; anything else is blended.
// Sets the colour of `tint`, the given alpha and the blending for one copy of `t`.
void set_tint(const CachedTexture& t, Color tint, unsigned char alpha) {
  SDL_SetTextureColorMod(t.texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(t.texture, alpha);
  SDL_SetTextureBlendMode(t.texture, t.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

SDL_FRect exact_size(SDL_FRect d, int src_w, int src_h) {
  const auto w = static_cast<float>(src_w), h = static_cast<float>(src_h);
  if (std::abs(d.w - w) >= 1.0f || std::abs(d.h - h) >= 1.0f) return d;
  return {std::round(d.x), std::round(d.y), w, h};
}

// Through a GL driver a vector picture keeps one raster, untinted, covering
// every size it is drawn at (see TextureCache): the workers rasterise that one
// size. Rasters of the other sizes would wait unused beside the textures
// until the last picture is in, the peak of a scene's load.
void one_size_each(std::vector<PictureFetch::Want>& wants) {
  std::vector<PictureFetch::Want> merged;
  merged.reserve(wants.size());
  for (PictureFetch::Want& w : wants) {
    if (!PictureFetch::is_vector(w.picture)) {
      merged.push_back(std::move(w));
      continue;
    }
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&w](const PictureFetch::Want& m) { return m.picture == w.picture; });
    if (same == merged.end()) {
      w.tint = {255, 255, 255, 255};
      merged.push_back(std::move(w));
    } else {
      same->w = std::max(same->w, w.w);
      same->h = std::max(same->h, w.h);
    }
  }
  wants = std::move(merged);
}

// SDL's software renderer scales a copy through a buffer as large as its
// destination, however little of it is on the screen: a destination larger
// than this many pixels is cut to the screen first, with the matching part of
// its source. Copies of the game's own sizes stay far below it.
constexpr double max_copy_area = 1 << 26;

// Copies `src` of `t` (the whole texture, `tex_w` x `tex_h`, when null) to `d`.
void copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, int tex_w, int tex_h, const SDL_FRect& d) {
  if (static_cast<double>(d.w) * d.h <= max_copy_area) {
    SDL_RenderCopyF(r, t, src, &d);
    return;
  }
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(r, &out_w, &out_h) != 0) return;
  const SDL_Rect whole{0, 0, tex_w, tex_h};
  const SDL_Rect& from = src ? *src : whole;
  // The part of the source on the screen, widened to whole texels, and where it lands.
  const double sx = from.w / static_cast<double>(d.w), sy = from.h / static_cast<double>(d.h);
  const double x0 = std::max(0.0, -d.x * sx), y0 = std::max(0.0, -d.y * sy);
  const double x1 = std::min<double>(from.w, (out_w - d.x) * sx), y1 = std::min<double>(from.h, (out_h - d.y) * sy);
  if (x0 >= x1 || y0 >= y1) return;
  const int cx = static_cast<int>(std::floor(x0)), cy = static_cast<int>(std::floor(y0));
  const SDL_Rect cut{from.x + cx, from.y + cy, static_cast<int>(std::ceil(x1)) - cx,
                     static_cast<int>(std::ceil(y1)) - cy};
  const SDL_FRect to{static_cast<float>(d.x + cx / sx), static_cast<float>(d.y + cy / sy),
                     static_cast<float>(cut.w / sx), static_cast<float>(cut.h / sy)};
  SDL_RenderCopyF(r, t, &cut, &to);
}

}  // namespace

SDL_Window* Renderer::make_offscreen_window(int w, int h) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  }
  // Off screen, SDL's own software renderer: the same pixels on every machine,
  // and no GL driver loaded just for a screenshot.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && SDL_strcmp(driver, "offscreen") == 0) {
    if (!std::getenv("SDL_RENDER_DRIVER")) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (!std::getenv("SDL_FRAMEBUFFER_ACCELERATION")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  return SDL_CreateWindow("Kovan Cycling", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_HIDDEN);
}

Renderer::Renderer(Engine& engine, SDL_Window* window)
    : engine_(engine),
      device_(std::make_shared<RenderDevice>()),
      window_(window),
      textures_(device_, engine.resources().content_dir(), engine.log()),
      classes_(engine.registry()),
      canvas_(std::make_unique<ScreenCanvas>(*this)) {
  SDL_Renderer* r = nullptr;
  if (window_) {
    // SDL's software renderer draws into the window's framebuffer, which SDL
    // otherwise makes a GL texture under X11: a GL driver (some 100 MB) loaded
    // for a renderer that uses none of it. The window's own framebuffer then.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* accel = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (driver && SDL_strcasecmp(driver, "software") == 0 && (!accel || !*accel))
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window_, -1,
                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!r) engine_.log().error(std::string("render: cannot make a renderer: ") + SDL_GetError());
  if (r) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  device_->renderer = r;
  SDL_RendererInfo info;
  device_->scales_free = r && SDL_GetRendererInfo(r, &info) == 0 && info.name && SDL_strcmp(info.name, "software") != 0;
  device_->window_format = window_ ? SDL_GetWindowPixelFormat(window_) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
  IMG_Init(IMG_INIT_PNG);
  world_.reserve(256);
  overlay_.reserve(128);
  if (!device_->scales_free) {
    plan_.reserve(256);
    spans_.reserve(1 << 15);
  }
  vertices_.reserve(64);
  indices_.reserve(192);
}

Renderer::~Renderer() {
  canvas_.reset();
  if (device_->renderer) {
    if (target_) SDL_DestroyTexture(target_);
    // Textures left in cache slots see the null renderer and stay away from SDL.
    SDL_Renderer* r = device_->renderer;
    device_->renderer = nullptr;
    SDL_DestroyRenderer(r);
  }
}

void Renderer::on_device_reset() {
  ++device_->generation;
  if (target_ && device_->renderer) SDL_DestroyTexture(target_);
  target_ = nullptr;
  canvas_->clear();
}

Vec2 Renderer::world_to_window(float x, float y) const {
  return lb_.to_window({overlay_width * 0.5f + x * pixels_per_unit, overlay_height * 0.5f - y * pixels_per_unit});
}

SDL_FRect Renderer::window_rect(Rect r) const {
  const Vec2 p = lb_.to_window({r.x, r.y});
  return {p.x, p.y, r.w * lb_.scale, r.h * lb_.scale};
}

void Renderer::fill(Rect rr, Color c, float corner_radius) {
  SDL_Renderer* r = device_->renderer;
  if (!r || c.a == 0 || rr.w <= 0 || rr.h <= 0) return;
  const SDL_FRect d = window_rect(rr);
  const float rad = std::min({corner_radius * lb_.scale, d.w * 0.5f, d.h * 0.5f});
  if (rad < 0.5f) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(r, &d);
    return;
  }
  // A fan from the centre through the four rounded corners.
  constexpr int segments = 8;
  const SDL_Color col{c.r, c.g, c.b, c.a};
  vertices_.clear();
  indices_.clear();
  vertices_.push_back({{d.x + d.w * 0.5f, d.y + d.h * 0.5f}, col, {0, 0}});
  const float cx[4] = {d.x + d.w - rad, d.x + rad, d.x + rad, d.x + d.w - rad};
  const float cy[4] = {d.y + rad, d.y + rad, d.y + d.h - rad, d.y + d.h - rad};
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= segments; ++i) {
      const float a = (static_cast<float>(corner) + static_cast<float>(i) / segments) * 1.5707963f;
      vertices_.push_back({{cx[corner] + std::cos(a) * rad, cy[corner] - std::sin(a) * rad}, col, {0, 0}});
    }
  const int n = static_cast<int>(vertices_.size()) - 1;
  for (int i = 0; i < n; ++i) {
    indices_.push_back(0);
    indices_.push_back(1 + i);
    indices_.push_back(1 + (i + 1) % n);
  }
  SDL_RenderGeometry(r, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void Renderer::picture(const Picture& p, Rect rr, Color tint, float fill) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (!p || fill <= 0 || tint.a == 0 || rr.w <= 0 || rr.h <= 0) return;
  SDL_FRect d = window_rect(rr);
  const CachedTexture* entry = textures_.picture(p, d.w, d.h, PictureFetch::tints(tint));
  if (!entry) return;
  SDL_Texture* t = entry->texture;
  set_tint(*entry, tint, tint.a);
  if (fill >= 1) {
    d = exact_size(d, entry->w, entry->h);
    copy_whole(*entry, d, tint == Color{255, 255, 255, 255});
    return;
  }
  const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(entry->w * fill))), entry->h};
  d.w *= fill;
  d = exact_size(d, src.w, src.h);
  copy(device_->renderer, t, &src, entry->w, entry->h, d);
}

const CachedTexture* Renderer::text_texture(std::unique_ptr<BackendCache>& slot, std::uint32_t version,
                                            const std::string& text, float size, Color color, float outline_width,
                                            Color outline, int align) {
  return textures_.text(slot, version, text, size, color, outline_width, outline, align, lb_.scale);
}

void Renderer::blit_text(const CachedTexture& t, Vec2 at, int align, unsigned char alpha) {
  const Vec2 p = lb_.to_window(at);
  const float w = static_cast<float>(t.w), h = static_cast<float>(t.h);
  const float x = align == 0 ? p.x : (align == 2 ? p.x - w : p.x - w * 0.5f);
  // Whole pixels keep the glyphs crisp.
  const SDL_FRect d{std::round(x), std::round(p.y - h * 0.5f), w, h};
  // The text fills the texture's top left corner (see TextureCache::text).
  const SDL_Rect s{0, 0, t.w, t.h};
  SDL_SetTextureAlphaMod(t.texture, alpha);
  SDL_RenderCopyF(device_->renderer, t.texture, &s, &d);
}

void Renderer::prepare_scene() {
  Scene* scene = engine_.scene();
  if (!scene || (prepared_serial_ == engine_.scene_serial() && prepared_scale_ == lb_.scale)) {
    // The pictures decoded after the scene's first frame become textures
    // once all of them are there, in one frame early in the scene; the texts
    // of the objects not yet shown are rendered then too.
    PictureFetch* later = textures_.later();
    if (later ? later->ready() : texts_pending_) {
      if (later)
        for (const PictureFetch::Want& w : later->wants())
          textures_.picture(w.picture, static_cast<float>(w.w), static_cast<float>(w.h), PictureFetch::tints(w.tint));
      textures_.drop_later();
      // Every texture the scene's objects may show is copied once now, those
      // of the first frame again: the window's first events can give it a new
      // surface, and a copy made before that does not count for the next.
      for_each_picture(*scene, classes_, lb_, false, [this](const Picture& p, float w, float h, Color tint) {
        const bool tinted = PictureFetch::tints(tint);
        if (textures_.has(p, w, h, tinted)) warm(textures_.picture(p, w, h, tinted), tint);
      });
      prepare_texts(false);
    }
    return;
  }
  prepared_serial_ = engine_.scene_serial();
  prepared_scale_ = lb_.scale;
  // What the first frame shows is made now; every other picture the scene's
  // objects may show is decoded on worker threads meanwhile, so objects that
  // come into view later cost no decoding on the frame thread.
  for_each_picture(*scene, classes_, lb_, true, [this](const Picture& p, float w, float h, Color tint) {
    warm(textures_.picture(p, w, h, PictureFetch::tints(tint)), tint);
  });
  std::vector<PictureFetch::Want> rest;
  for_each_picture(*scene, classes_, lb_, false, [&](const Picture& p, float w, float h, Color tint) {
    if (!textures_.has(p, w, h, PictureFetch::tints(tint))) rest.push_back({p, raster_px(w), raster_px(h), tint});
  });
  if (device_->scales_free) one_size_each(rest);
  textures_.set_later(rest.empty() ? nullptr : std::make_unique<PictureFetch>(std::move(rest)));
  std::size_t world_items = 0, overlay_items = 0;
  for (const auto& o : scene->objects())
    for (const auto& c : o->components()) {
      switch (classes_.kind(c->class_def())) {
        case DrawKind::sprite: ++world_items; break;
        case DrawKind::emitter:
          ++world_items;
          particles_.prepare(*static_cast<const ParticleEmitter*>(c.get()));
          break;
        case DrawKind::image:
        case DrawKind::label: ++overlay_items; break;
        case DrawKind::animator:
        case DrawKind::none: break;
      }
    }
  world_.reserve(world_items);
  overlay_.reserve(overlay_items);
  prepare_texts(true);
  texts_pending_ = true;
  // Whatever the first frame's fetch did not hand over is not needed again.
  textures_.drop_fetch();
}

void Renderer::warm(const CachedTexture* t, Color tint) {
  if (!t || !t->texture) return;
  set_tint(*t, tint, tint.a);
  const SDL_Rect corner{0, 0, 1, 1};
  SDL_RenderCopy(device_->renderer, t->texture, &corner, &corner);
  if (t->solid) SDL_RenderCopy(device_->renderer, t->solid, &corner, &corner);
}

void Renderer::prepare_texts(bool active_only) {
  texts_pending_ = false;
  Scene* scene = engine_.scene();
  if (!scene) return;
  for (const auto& o : scene->objects()) {
    if (o->destroyed() || (active_only && !o->active_in_hierarchy())) continue;
    for (const auto& c : o->components()) {
      if (classes_.kind(c->class_def()) != DrawKind::label) continue;
      const auto* label = static_cast<const TextLabel*>(c.get());
      // A label's later texts load no glyph in a frame of the ride.
      textures_.warm_text(label->font_size, label->outline_width, lb_.scale);
      if (label->text.empty()) {
        const Rect box = label->rect();
        warm(textures_.reserve_text(label->cache, box.w * lb_.scale, box.h * lb_.scale),
             {255, 255, 255, label->color.a});
      } else {
        warm(text_texture(label->cache, label->version, label->text, label->font_size, label->color,
                          label->outline_width, label->outline, label->align),
             {255, 255, 255, label->color.a});
      }
    }
  }
}

std::vector<PictureFetch::Want> Renderer::first_frame_pictures(Engine& engine, int window_w, int window_h) {
  std::vector<PictureFetch::Want> wants;
  Scene* scene = engine.scene();
  if (!scene) return wants;
  for_each_picture(*scene, DrawClasses(engine.registry()), Letterbox::fit(window_w, window_h), true,
                   [&wants](const Picture& p, float w, float h, Color tint) {
                     wants.push_back({p, raster_px(w), raster_px(h), tint});
                   });
  return wants;
}

void Renderer::collect() {
  world_.clear();
  overlay_.clear();
  Scene* scene = engine_.scene();
  if (!scene) return;
  std::uint32_t index = 0;
  for (const auto& o : scene->objects()) {
    if (o->destroyed() || !o->active_in_hierarchy()) continue;
    for (const auto& c : o->components()) {
      ++index;
      switch (const DrawKind kind = classes_.kind(c->class_def())) {
        case DrawKind::sprite: {
          const auto* s = static_cast<const Sprite*>(c.get());
          if (s->visible && s->picture) world_.push_back({s->layer, s->order, index, s, nullptr});
          break;
        }
        case DrawKind::emitter: {
          const auto* e = static_cast<const ParticleEmitter*>(c.get());
          world_.push_back({e->layer, 0, index, nullptr, e});
          break;
        }
        case DrawKind::image:
        case DrawKind::label: {
          const auto* w = static_cast<const Widget*>(c.get());
          overlay_.push_back({w->layer, index, w, kind});
          break;
        }
        case DrawKind::animator:
        case DrawKind::none: break;
      }
    }
  }
  std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;
  });
  std::sort(overlay_.begin(), overlay_.end(), [](const OverlayItem& a, const OverlayItem& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.index < b.index;
  });
}

void Renderer::draw_sprite(const Sprite& s) {
  const GameObject& o = s.object();
  const Vec3 pos = o.position();
  const float rot = o.rotation();
  const float uw = std::abs(s.size.x), uh = std::abs(s.size.y);
  if (uw <= 0 || uh <= 0 || s.color.a == 0) return;
  const float pw = uw * pixels_per_unit * lb_.scale, ph = uh * pixels_per_unit * lb_.scale;
  const SDL_FPoint centre{s.pivot.x * pw, (1 - s.pivot.y) * ph};
  const SDL_RendererFlip flip = s.flip_x ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  // Horizontal extent around the pivot, and a bound that holds under rotation.
  const float left = rot == 0 ? s.pivot.x * uw : std::hypot(uw, uh);
  const float right = rot == 0 ? (1 - s.pivot.x) * uw : left;
  const float below = rot == 0 ? s.pivot.y * uh : left;
  const float above = rot == 0 ? (1 - s.pivot.y) * uh : left;
  if (pos.y + above < -half_view_h || pos.y - below > half_view_h) return;

  long first = 0, last = 0;
  const float period = s.tile_period;
  if (period > 0) {
    const long count = std::max(1L, static_cast<long>(std::ceil(s.tile_width / period - 1e-4f)));
    first = std::max(0L, static_cast<long>(std::ceil((-half_view_w - right - pos.x) / period)));
    last = std::min(count - 1, static_cast<long>(std::floor((half_view_w + left - pos.x) / period)));
  } else if (pos.x + right < -half_view_w || pos.x - left > half_view_w) {
    return;
  }
  if (first > last) return;
  const CachedTexture* made = textures_.picture(s.picture, pw, ph, PictureFetch::tints(s.color));
  if (!made) return;
  const CachedTexture& entry = *made;
  SDL_Texture* t = entry.texture;
  if (!planning_) set_tint(entry, s.color, s.color.a);
  // Untinted, its rows drawn in bands (see RowBand); a tint blends every pixel.
  const bool banded = !entry.bands.empty() && s.color == Color{255, 255, 255, 255};
  for (long k = first; k <= last; ++k) {
    const Vec2 at = world_to_window(pos.x + static_cast<float>(k) * period, pos.y);
    const SDL_FRect d = exact_size({at.x - centre.x, at.y - centre.y, pw, ph}, entry.w, entry.h);
    const SDL_FPoint turn{s.pivot.x * d.w, (1 - s.pivot.y) * d.h};
    // The plain copy is much cheaper on the software renderer.
    if (rot == 0 && flip == SDL_FLIP_NONE && banded)
      copy_in_bands(entry, d);
    else if (rot == 0 && flip == SDL_FLIP_NONE)
      copy_whole(entry, d, s.color == Color{255, 255, 255, 255});
    else if (!planning_)
      turned_quad(t, d, turn, rot, flip != SDL_FLIP_NONE, s.color);
  }
}

void Renderer::copy_in_bands(const CachedTexture& e, const SDL_FRect& d) {
  // Only a copy at the raster's own size on whole pixels keeps each row where it is.
  if (d.w != static_cast<float>(e.w) || d.h != static_cast<float>(e.h) || d.x != std::round(d.x) ||
      d.y != std::round(d.y)) {
    if (!planning_) copy(device_->renderer, e.texture, nullptr, e.w, e.h, d);
    return;
  }
  for (const RowBand& b : e.bands) {
    const SDL_Rect src{0, b.opaque ? b.solid_y : b.y, e.w, b.h};
    const SDL_FRect dst{d.x, d.y + static_cast<float>(b.y), d.w, static_cast<float>(b.h)};
    SDL_Texture* t = b.opaque ? e.solid : e.texture;
    if (!copy_direct(t, b.opaque ? e.solid_pixels : e.pixels, b.opaque ? nullptr : &e.runs, src,
                     static_cast<int>(dst.x), static_cast<int>(dst.y), !b.opaque) &&
        !planning_)
      SDL_RenderCopyF(device_->renderer, t, &src, &dst);
  }
}

void Renderer::copy_whole(const CachedTexture& e, const SDL_FRect& d, bool untinted) {
  const bool whole_pixels = d.w == static_cast<float>(e.w) && d.h == static_cast<float>(e.h) &&
                            d.x == std::round(d.x) && d.y == std::round(d.y);
  const bool direct = untinted && whole_pixels &&
                      copy_direct(e.texture, e.pixels, e.opaque ? nullptr : &e.runs, {0, 0, e.w, e.h},
                                  static_cast<int>(d.x), static_cast<int>(d.y), !e.opaque);
  if (!direct && !planning_) copy(device_->renderer, e.texture, nullptr, e.w, e.h, d);
}

bool Renderer::copy_direct(SDL_Texture* t, const TexturePixels& px, const RowRuns* runs, const SDL_Rect& src, int x,
                           int y, bool blend) {
  if (!frame_ || !px.data || !PixelCopy::handles(px.format, frame_->format->format, blend)) return false;
  if (planning_) {
    plan_.push_back({t, runs, src, x, y, 0, 0});
    return true;
  }
  // What SDL has queued is drawn first, under this copy.
  SDL_RenderFlush(device_->renderer);
  if (copy_note_)
    copy_note_(t, src,
               {static_cast<float>(x), static_cast<float>(y), static_cast<float>(src.w), static_cast<float>(src.h)});
  const Uint32 format = frame_->format->format;
  const auto source = [&](int row, int x0) {
    return px.data + static_cast<std::ptrdiff_t>(src.y + row - y) * px.pitch + (src.x + x0 - x);
  };
  const auto target = [&](int row, int x0) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame_->pixels) +
                                     static_cast<std::ptrdiff_t>(row) * frame_->pitch) +
           x0;
  };
  // The picture is seldom in the cache: the start of a span a few spans
  // ahead is asked for while this one is copied.
  const auto ahead = [&](int row, int x0) {
    const auto* at = reinterpret_cast<const char*>(source(row, x0));
    for (int line = 0; line < 4; ++line) __builtin_prefetch(at + line * 64);
    __builtin_prefetch(target(row, x0), 1);
  };
  const auto span = [&](int row, int x0, int x1) {
    PixelCopy::row(source(row, x0), target(row, x0), x1 - x0, px.format, format, blend);
  };
  if (next_planned_ < plan_.size()) {
    const PlannedCopy& p = plan_[next_planned_];
    if (p.texture == t && p.x == x && p.y == y && p.src.x == src.x && p.src.y == src.y && p.src.w == src.w &&
        p.src.h == src.h) {
      ++next_planned_;
      constexpr std::size_t lead = 4;
      for (std::size_t i = p.first; i < p.last; ++i) {
        if (i + lead < p.last) ahead(spans_[i + lead].y, spans_[i + lead].x0);
        const Span& sp = spans_[i];
        if (sp.plain)
          PixelCopy::opaque_row(source(sp.y, sp.x0), target(sp.y, sp.x0), sp.x1 - sp.x0, px.format);
        else
          span(sp.y, sp.x0, sp.x1);
      }
      return true;
    }
    // Drawn otherwise than planned: this copy and the rest whole.
    next_planned_ = SIZE_MAX;
  }
  // Unplanned (over the world): whole rows but for their long clear runs.
  const int x0 = std::max({x, clip_.x, 0}), y0 = std::max({y, clip_.y, 0});
  const int x1 = std::min({x + src.w, clip_.x + clip_.w, frame_->w});
  const int y1 = std::min({y + src.h, clip_.y + clip_.h, frame_->h});
  for (int row = y0; row < y1 && x0 < x1; ++row) {
    if (row + 2 < y1) ahead(row + 2, x0);
    const auto tex_row = static_cast<std::size_t>(src.y + row - y);
    int at = x0;
    if (runs && tex_row + 1 < runs->first.size())
      for (int r = runs->first[tex_row]; r < runs->first[tex_row + 1] && at < x1; ++r) {
        const RowRuns::Run& run = runs->runs[static_cast<std::size_t>(r)];
        const int a = x + run.x0 - src.x, b = x + run.x1 - src.x;
        if (run.opaque || b <= at) continue;
        if (a >= x1) break;
        if (a > at) span(row, at, a);
        at = b;
      }
    if (at < x1) span(row, at, x1);
  }
  return true;
}

namespace {

// Adds [a, b) to the row's covered intervals, merging those it meets; a row
// with no room left stays as it is (what it does not cover is drawn anyway).
template <class Row>
void cover(Row& c, int a, int b, int cap) {
  int i = 0;
  while (i < c.n && c.at[i].second < a) ++i;
  int j = i;
  while (j < c.n && c.at[j].first <= b) {
    a = std::min(a, c.at[j].first);
    b = std::max(b, c.at[j].second);
    ++j;
  }
  if (j == i) {
    if (c.n == cap) return;
    for (int k = c.n; k > i; --k) c.at[k] = c.at[k - 1];
    c.at[i] = {a, b};
    ++c.n;
    return;
  }
  c.at[i] = {a, b};
  const int gone = j - i - 1;
  for (int k = i + 1; k + gone < c.n; ++k) c.at[k] = c.at[k + gone];
  c.n -= gone;
}

}  // namespace

void Renderer::plan_world() {
  plan_.clear();
  planning_ = true;
  for (const WorldItem& item : world_)
    if (item.sprite) draw_sprite(*item.sprite);
  planning_ = false;
  hide_covered();
  next_planned_ = 0;
}

void Renderer::hide_covered() {
  spans_.clear();
  cover_.resize(static_cast<std::size_t>(frame_->h));
  for (CoverRow& c : cover_) c.n = 0;
  CoverRow skip;
  const int top = std::max(clip_.y, 0), bottom = std::min(clip_.y + clip_.h, frame_->h);
  const int left = std::max(clip_.x, 0), right = std::min(clip_.x + clip_.w, frame_->w);
  // From the last copy back: each leaves out what the later ones cover, then covers its own opaque pixels.
  for (std::size_t k = plan_.size(); k-- > 0;) {
    PlannedCopy& p = plan_[k];
    p.first = spans_.size();
    const int y0 = std::max(p.y, top), y1 = std::min(p.y + p.src.h, bottom);
    const int x0 = std::max(p.x, left), x1 = std::min(p.x + p.src.w, right);
    for (int y = y0; y < y1 && x0 < x1; ++y) {
      CoverRow& c = cover_[static_cast<std::size_t>(y)];
      const RowRuns::Run* run = nullptr;
      const RowRuns::Run* end = nullptr;
      if (p.runs) {
        const auto row = static_cast<std::size_t>(p.src.y + y - p.y);
        if (row + 1 < p.runs->first.size()) {
          run = p.runs->runs.data() + p.runs->first[row];
          end = p.runs->runs.data() + p.runs->first[row + 1];
        }
      }
      // Left out: what later copies cover and this copy's own clear runs.
      const CoverRow* left_out = &c;
      for (const RowRuns::Run* r = run; r != end; ++r) {
        if (r->opaque) continue;
        if (left_out == &c) {
          skip.n = c.n;
          std::copy(c.at, c.at + c.n, skip.at);
          left_out = &skip;
        }
        cover(skip, p.x + r->x0 - p.src.x, p.x + r->x1 - p.src.x, cover_cap);
      }
      // A blended copy's long opaque runs are copied without blending.
      const RowRuns::Run* opaque = run;
      const auto emit = [&](int a, int b) {
        for (; opaque != end && a < b; ++opaque) {
          const int ra = p.x + opaque->x0 - p.src.x, rb = p.x + opaque->x1 - p.src.x;
          if (!opaque->opaque || rb <= a) continue;
          if (ra >= b) break;
          if (ra > a) spans_.push_back({y, a, ra, false});
          spans_.push_back({y, std::max(a, ra), std::min(b, rb), true});
          if (rb > b) return;
          a = rb;
        }
        if (a < b) spans_.push_back({y, a, b, false});
      };
      int at = x0;
      for (int i = 0; i < left_out->n && at < x1; ++i) {
        const auto [from, to] = left_out->at[i];
        if (to <= at) continue;
        if (from >= x1) break;
        if (from > at) emit(at, from);
        at = to;
      }
      if (at < x1) emit(at, x1);
      if (!p.runs) {
        cover(c, x0, x1, cover_cap);
        continue;
      }
      for (const RowRuns::Run* r = run; r != end; ++r) {
        const int a = std::max(x0, p.x + r->x0 - p.src.x), b = std::min(x1, p.x + r->x1 - p.src.x);
        if (r->opaque && a < b) cover(c, a, b, cover_cap);
      }
    }
    p.last = spans_.size();
  }
}

bool Renderer::covers_output(int out_w, int out_h) {
  if (device_->scales_free || world_.empty() || !world_.front().sprite) return false;
  if (lb_.x > 0 || lb_.y > 0 || lb_.w < static_cast<float>(out_w) || lb_.h < static_cast<float>(out_h)) return false;
  const Sprite& s = *world_.front().sprite;
  const GameObject& o = s.object();
  if (o.rotation() != 0 || s.tile_period > 0 || s.flip_x || s.color.a != 255) return false;
  const float pw = std::abs(s.size.x) * pixels_per_unit * lb_.scale,
              ph = std::abs(s.size.y) * pixels_per_unit * lb_.scale;
  if (pw <= 0 || ph <= 0) return false;
  const CachedTexture* e = textures_.picture(s.picture, pw, ph, PictureFetch::tints(s.color));
  if (!e || !e->opaque || !e->texture) return false;
  const Vec3 pos = o.position();
  const Vec2 at = world_to_window(pos.x, pos.y);
  const SDL_FRect d = exact_size({at.x - s.pivot.x * pw, at.y - (1 - s.pivot.y) * ph, pw, ph}, e->w, e->h);
  // A copy off whole pixels may leave an edge row to rounding: a pixel of margin.
  const float m = d.x == std::round(d.x) && d.y == std::round(d.y) && d.w == std::round(d.w) ? 0.0f : 1.0f;
  return d.x <= -m && d.y <= -m && d.x + d.w >= static_cast<float>(out_w) + m &&
         d.y + d.h >= static_cast<float>(out_h) + m;
}

void Renderer::turned_quad(SDL_Texture* t, const SDL_FRect& d, SDL_FPoint turn, float rot, bool flip, Color tint) {
  // Two textured triangles. SDL's software renderer turns a rotated copy in
  // temporary surfaces made for every call; triangles it fills in place. The
  // vertex colour is the tint (a texture's colour mod does not apply to them).
  const float a = -rot * (3.14159265358979f / 180.0f);  // clockwise on screen, y down
  const float c = std::cos(a), sn = std::sin(a);
  const float px = d.x + turn.x, py = d.y + turn.y;
  const float xs[4] = {d.x, d.x + d.w, d.x + d.w, d.x};
  const float ys[4] = {d.y, d.y, d.y + d.h, d.y + d.h};
  const float us[4] = {flip ? 1.0f : 0.0f, flip ? 0.0f : 1.0f, flip ? 0.0f : 1.0f, flip ? 1.0f : 0.0f};
  const float vs[4] = {0, 0, 1, 1};
  const SDL_Color col{tint.r, tint.g, tint.b, tint.a};
  vertices_.clear();
  indices_.clear();
  for (int i = 0; i < 4; ++i) {
    const float dx = xs[i] - px, dy = ys[i] - py;
    vertices_.push_back({{px + dx * c - dy * sn, py + dx * sn + dy * c}, col, {us[i], vs[i]}});
  }
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(i);
  SDL_RenderGeometry(device_->renderer, t, vertices_.data(), 4, indices_.data(), 6);
}

void Renderer::draw_particles(const ParticleEmitter& e) {
  const std::vector<Particle>& ps = particles_.update(e);
  if (ps.empty()) return;
  const float px = std::max(1.0f, e.size * pixels_per_unit * lb_.scale);
  const CachedTexture* entry = e.picture ? textures_.picture(e.picture, px, px, PictureFetch::tints(e.color)) : nullptr;
  SDL_Texture* t = entry ? entry->texture : nullptr;
  SDL_Renderer* r = device_->renderer;
  const float life = std::max(e.lifetime, 1e-3f);
  for (const Particle& p : ps) {
    const auto a = static_cast<unsigned char>(static_cast<float>(e.color.a) * std::clamp(1 - p.age / life, 0.0f, 1.0f));
    const Vec2 at = world_to_window(p.position.x, p.position.y);
    SDL_FRect d{at.x - px * 0.5f, at.y - px * 0.5f, px, px};
    if (t) {
      d = exact_size(d, entry->w, entry->h);
      set_tint(*entry, e.color, a);
      SDL_RenderCopyF(r, t, nullptr, &d);
    } else if (!e.picture) {
      SDL_SetRenderDrawColor(r, e.color.r, e.color.g, e.color.b, a);
      SDL_RenderFillRectF(r, &d);
    }
  }
}

void Renderer::draw_widget(const OverlayItem& item) {
  if (item.kind == DrawKind::image) {
    const auto* img = static_cast<const Image*>(item.widget);
    if (!img->enabled) return;
    const Rect rr = img->rect();
    if (const Picture& p = img->shown_picture())
      picture(p, rr, img->color, img->fill);
    else
      fill({rr.x, rr.y, rr.w * std::clamp(img->fill, 0.0f, 1.0f), rr.h}, img->color, img->corner_radius);
  } else {
    const auto* label = static_cast<const TextLabel*>(item.widget);
    if (label->text.empty() || label->color.a == 0) return;
    const CachedTexture* t = text_texture(label->cache, label->version, label->text, label->font_size, label->color,
                                          label->outline_width, label->outline, label->align);
    if (!t) return;
    const Rect rr = label->rect();
    const float x = label->align == 0 ? rr.x : (label->align == 2 ? rr.x + rr.w : rr.x + rr.w * 0.5f);
    blit_text(*t, {x, rr.y + rr.h * 0.5f}, label->align, label->color.a);
  }
}

void Renderer::draw_provider_overlays() {
  providers_.clear();
  const auto& all = engine_.overlays();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->showing()) providers_.emplace_back(all[i]->z(), i);
  std::sort(providers_.begin(), providers_.end());
  for (const auto& [z, i] : providers_) all[i]->draw(*canvas_);
}

void Renderer::draw_scene(int out_w, int out_h) {
  SDL_Renderer* r = device_->renderer;
  lb_ = Letterbox::fit(out_w, out_h);
  SDL_RenderSetClipRect(r, nullptr);

  // Particles move by the scaled game time since the last pass.
  const double now = engine_.time().now();
  particles_.begin(last_now_ < 0 || now < last_now_ ? 0.0f : static_cast<float>(now - last_now_));
  last_now_ = now;

  // Before the clear: the textures made here are copied once (see warm).
  prepare_scene();
  collect();
  // An opaque picture drawn first over the whole window (the ride's sky)
  // leaves nothing of the clear to show.
  if (!covers_output(out_w, out_h)) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  const SDL_Rect clip{static_cast<int>(std::lround(lb_.x)), static_cast<int>(std::lround(lb_.y)),
                      static_cast<int>(std::lround(lb_.w)), static_cast<int>(std::lround(lb_.h))};
  SDL_RenderSetClipRect(r, &clip);
  clip_ = clip;

  if (frame_) plan_world();
  for (const WorldItem& item : world_) {
    if (item.sprite)
      draw_sprite(*item.sprite);
    else
      draw_particles(*item.emitter);
  }
  next_planned_ = SIZE_MAX;
  particles_.end();
  for (const OverlayItem& item : overlay_) draw_widget(item);
  draw_provider_overlays();
  canvas_->end_pass();
  SDL_RenderSetClipRect(r, nullptr);
}

std::uint64_t Renderer::signature() const { return frame_signature(engine_, classes_, device_->renderer); }

void Renderer::draw_frame() {
  SDL_Renderer* r = device_->renderer;
  if (!r) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return;
  // SDL's software renderer draws into the window's surface: plain copies
  // are written there directly.
  SDL_Surface* surface = !device_->scales_free && window_ ? SDL_GetWindowSurface(window_) : nullptr;
  const bool plain = surface && surface->w == w && surface->h == h && surface->format->BytesPerPixel == 4;
  frame_ = plain && !SDL_MUSTLOCK(surface) ? surface : nullptr;
  draw_scene(w, h);
  frame_ = nullptr;
  SDL_RenderPresent(r);
}

bool Renderer::save_png(const std::filesystem::path& file, int width, int height, std::string* error) {
  const auto failed = [&](std::string why) {
    engine_.log().error("render: cannot write the screenshot \"" + file.string() + "\": " + why);
    if (error) *error = std::move(why);
    return false;
  };
  SDL_Renderer* r = device_->renderer;
  if (!r) return failed("no renderer");
  const int w = width, h = height;
  if (target_ && (target_w_ != w || target_h_ != h)) {
    SDL_DestroyTexture(target_);
    target_ = nullptr;
  }
  if (!target_) {
    target_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    target_w_ = w;
    target_h_ = h;
  }
  if (!target_ || SDL_SetRenderTarget(r, target_) != 0)
    return failed(std::string("no picture to draw the screenshot into: ") + SDL_GetError());
  draw_scene(w, h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  const bool read = s && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
  SDL_SetRenderTarget(r, nullptr);
  std::string png;
  const bool encoded = read && PngEncoder::encode(s, png);
  if (s) SDL_FreeSurface(s);
  if (!encoded) return failed(std::string("the picture could not be made: ") + SDL_GetError());
  // Written whole or not at all: a full disk leaves no cut-short file.
  if (std::string why = AtomicFile::write_output(file, png); !why.empty()) return failed(why);
  return true;
}

}  // namespace eng
