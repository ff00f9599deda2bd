// Renderer: draws a frame with SDL2's 2D renderer: the world (sprites and
// particles through an orthographic camera, 64 px per unit at the 1280x720
// reference, (0,0) at the centre, y up), then the screen overlay (images and
// text labels anchored on the reference), then the providers' overlays. The
// reference area is letterboxed into any window size.
//
// What it draws is found through one class table (DrawClasses); its textures
// live in a TextureCache; FrameSignature tells whether a frame would change
// the picture. A steady frame allocates nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"
#include "platform/render/DrawClasses.h"
#include "platform/render/Letterbox.h"
#include "platform/render/ParticleField.h"
#include "platform/render/PictureFetch.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/Widget.h"

namespace eng {

class Engine;
class Overlay;
class ParticleEmitter;
class ScreenCanvas;
class Sprite;

class Renderer {
 public:
  // Makes an SDL renderer for `window` (accelerated with vsync when available,
  // else software). The window must outlive the renderer.
  Renderer(Engine& engine, SDL_Window* window);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // A hidden window for drawing without a display; starts SDL's video (the
  // offscreen driver unless SDL_VIDEODRIVER names another). Null on failure.
  static SDL_Window* make_offscreen_window(int w, int h);

  // Draws the current state of the engine to the window and presents it.
  void draw_frame();
  // A fingerprint of everything the next frame would show (sprites, widgets,
  // provider screens); equal fingerprints mean an identical picture, so an idle
  // screen need not be redrawn. Emitting particles and animated provider
  // screens always change it.
  std::uint64_t signature() const;
  // Draws the current state into a picture of this size and writes it as PNG,
  // whole or not at all; false with a log line (and why, into `error`) when
  // the file cannot be written.
  bool save_png(const std::filesystem::path& file, int width = 1280, int height = 720, std::string* error = nullptr);
  // The pictures the current scene shows on its first frame in a window of
  // this size, for a PictureFetch started before the window is made.
  static std::vector<PictureFetch::Want> first_frame_pictures(Engine& engine, int window_w, int window_h);
  // Textures of the first scene are made from the surfaces `fetch` decoded,
  // where it has them; it is let go once that scene is prepared.
  void set_fetch(std::unique_ptr<PictureFetch> fetch) { textures_.set_fetch(std::move(fetch)); }
  // Drops every texture made so far; they are rebuilt on their next use.
  void on_device_reset();

  // Told of every copy the renderer writes into the window itself instead of
  // asking SDL (see PixelCopy), as the SDL_RenderCopyF it stands for: for a
  // tool that records the draw calls. Null: none is told.
  using CopyNote = void (*)(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst);
  static void set_copy_note(CopyNote note) { copy_note_ = note; }

  bool ok() const { return device_->renderer != nullptr; }
  SDL_Renderer* sdl() const { return device_->renderer; }
  // The letterbox of the pass being drawn (or of the last one).
  const Letterbox& letterbox() const { return lb_; }

  // Drawing on the reference overlay, for the canvas and the widgets.
  void fill(Rect r, Color c, float corner_radius);
  // A picture stretched over `r`, tinted; `fill` < 1 keeps the left part only.
  void picture(const Picture& p, Rect r, Color tint, float fill = 1);
  // A text texture in `slot` for the text at `size` reference pixels: rebuilt
  // only when one of these inputs (or the window's scale) changes.
  const CachedTexture* text_texture(std::unique_ptr<BackendCache>& slot, std::uint32_t version, const std::string& text,
                                    float size, Color color, float outline_width, Color outline, int align);
  // Draws a text texture around `at` (reference point): starting there (align
  // 0), centred (1) or ending there (2), vertically centred.
  void blit_text(const CachedTexture& t, Vec2 at, int align, unsigned char alpha);

 private:
  struct WorldItem {
    std::int32_t layer, order;
    std::uint32_t index;
    const Sprite* sprite;
    const ParticleEmitter* emitter;
  };
  struct OverlayItem {
    std::int32_t layer;
    std::uint32_t index;
    const Widget* widget;
    DrawKind kind;  // image or label
  };

  void draw_scene(int out_w, int out_h);
  // Once per scene (and window scale): makes the textures and texts of the
  // first frame, starts decoding every other picture the scene's objects may
  // show (active or not, at the size they are drawn at) on worker threads,
  // and makes room for all of them in the draw lists. On one of the scene's
  // next frames, once those pictures are all decoded, it makes their textures
  // and the texts of every other label. Objects coming into view mid-ride
  // then cost no decoding and no allocation.
  void prepare_scene();
  // Renders the texts of the scene's labels (of active objects only, or all).
  void prepare_texts(bool active_only);
  // Copies one pixel of a texture just made to the target's corner, tinted as
  // it will be drawn, before the frame's clear wipes it: the software
  // renderer makes a texture's blit mapping (a heap allocation) on its first
  // copy, and again when a copy turns its tint or alpha on or off. A texture
  // first drawn later in the ride then allocates nothing there.
  void warm(const CachedTexture* t, Color tint);
  void collect();
  void draw_sprite(const Sprite& s);
  // A copy of `e` over `d` in its row bands: transparent rows left out,
  // opaque ones copied without blending.
  void copy_in_bands(const CachedTexture& e, const SDL_FRect& d);
  // A copy of `src` of `t` (whose pixels are `px`) to (x, y) in the window,
  // untinted, blended or not, clipped to the pass's clip: written into the
  // window's pixels directly when drawing the window with SDL's software
  // renderer and PixelCopy makes that copy; else (false) nothing is drawn.
  // `runs`: the opaque and clear runs of the copied rows (null: opaque throughout).
  // While the world is planned, the copy is only noted (see plan_world).
  bool copy_direct(SDL_Texture* t, const TexturePixels& px, const RowRuns* runs, const SDL_Rect& src, int x, int y,
                   bool blend);
  // Before the world is drawn into the window: the copies its sprites will
  // write directly, in order, and of each the parts that no later opaque
  // pixel of them hides, without its own long clear runs; only those parts
  // are then drawn (the picture is the same: an opaque pixel replaces
  // whatever was under it, a clear one changes nothing).
  void plan_world();
  void hide_covered();
  // A copy of the whole of `e` over `d`: directly when it can be, else through SDL.
  void copy_whole(const CachedTexture& e, const SDL_FRect& d, bool untinted);
  // Whether the first thing drawn is an opaque picture over the whole output
  // (with SDL's software renderer), so that the frame needs no clear.
  bool covers_output(int out_w, int out_h);
  // `t` over `d` turned by `rot` degrees (counter-clockwise) around `turn`
  // (relative to d), mirrored left to right with `flip`, tinted.
  void turned_quad(SDL_Texture* t, const SDL_FRect& d, SDL_FPoint turn, float rot, bool flip, Color tint);
  void draw_particles(const ParticleEmitter& e);
  void draw_widget(const OverlayItem& item);
  void draw_provider_overlays();
  Vec2 world_to_window(float x, float y) const;
  SDL_FRect window_rect(Rect r) const;

  Engine& engine_;
  std::shared_ptr<RenderDevice> device_;
  SDL_Window* window_;
  TextureCache textures_;
  DrawClasses classes_;
  std::unique_ptr<ScreenCanvas> canvas_;
  ParticleField particles_;
  Letterbox lb_;
  SDL_Texture* target_ = nullptr;  // the screenshot target
  // While a frame of the window is drawn with SDL's software renderer: the
  // window's pixels, which plain copies are written into directly; else null.
  SDL_Surface* frame_ = nullptr;
  SDL_Rect clip_{};  // the pass's clip, in window pixels
  static inline CopyNote copy_note_ = nullptr;
  // A direct copy of the world, planned, with its parts to draw (spans_[first, last)).
  struct PlannedCopy {
    SDL_Texture* texture;
    const RowRuns* runs;
    SDL_Rect src;
    int x, y;
    std::size_t first, last;
  };
  struct Span {
    int y, x0, x1;
    bool plain;  // opaque pixels of a blended copy: copied without blending
  };
  // The parts of a window row that later copies cover, a few intervals, in order.
  static constexpr int cover_cap = 16;
  struct CoverRow {
    int n = 0;
    std::pair<int, int> at[cover_cap];
  };
  bool planning_ = false;
  std::size_t next_planned_ = SIZE_MAX;  // the planned copy the next direct copy is (SIZE_MAX: none)
  std::vector<PlannedCopy> plan_;
  std::vector<Span> spans_;
  std::vector<CoverRow> cover_;
  int target_w_ = 0, target_h_ = 0;
  double last_now_ = -1;
  bool texts_pending_ = false;         // the texts of labels not yet shown are still to render
  std::uint64_t prepared_serial_ = 0;  // the engine's scene serial last prepared (0: none)
  float prepared_scale_ = 0;
  std::vector<WorldItem> world_;
  std::vector<OverlayItem> overlay_;
  std::vector<std::pair<int, std::size_t>> providers_;  // (z, index) of the showing overlays
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace eng
