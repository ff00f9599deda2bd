/*
 * Takes the public names of SDL's texture and drawing functions, so the program's calls land here
 * first and are then forwarded to SDL's own. A call is noted only while recording is on and when
 * it is the outermost wrapper on its thread. Textures get a number when created, and later calls
 * refer to them by it; their pixels go into blobs found again by hash. Starting empties the log,
 * stopping saves it. All wrappers share one recorder without a lock, so the recorded calls must
 * come from one thread.
 */
#include "bench/suite/DrawRecorder.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <unordered_map>

#include "bench/suite/DrawLog.h"
#include "platform/render/Renderer.h"

namespace benchlog {
namespace {

struct Recorder {
  bool on = false;
  DrawLog log;
  std::unordered_map<const SDL_Texture*, std::int32_t> ids;
  std::unordered_map<std::uint64_t, std::int32_t> blob_by_hash;
  // Streaming textures made while recording, noted once their pixels are given.
  std::unordered_map<const SDL_Texture*, std::uint32_t> pending_format;
  // Only counts up, so a texture created at the address of a destroyed one still gets a number of
  // its own.
  std::int32_t next_id = 0;
};

// Built on the first call, so a wrapper that runs during static initialisation already finds it
// constructed.
Recorder& rec() {
  static Recorder r;
  return r;
}

// Depth of our own wrappers on this thread: SDL calling its own public
// functions is not a call of the game.
thread_local int depth = 0;

// Must be created before the call is forwarded: whatever SDL then calls through these wrappers
// sees a depth of 1 or more and is not noted. The depth is raised even when recording is off,
// which keeps it in step with the destructor.
struct Scope {
  bool outer;
  Scope() : outer(depth++ == 0 && rec().on) {}
  ~Scope() { --depth; }
};

template <class F>
F real(const char* name) {
  // RTLD_NEXT skips this program's own definition; a plain lookup would find the wrapper again and
  // recurse without end. Each wrapper keeps the result in a static, so the search runs once per
  // function.
  void* p = dlsym(RTLD_NEXT, name);
  if (!p) {
    SDL_Log("kc-bench-suite: no SDL function %s", name);
    std::abort();
  }
  return reinterpret_cast<F>(p);
}

// Gives -1 both for no texture and for one without a number, such as a texture made before
// recording.
std::int32_t id_of(const SDL_Texture* t) {
  if (!t) return -1;
  auto it = rec().ids.find(t);
  return it == rec().ids.end() ? -1 : it->second;
}

// Takes the running hash as an argument, so that several pieces of data can be chained into one
// value.
std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The blob of a surface's pixels, stored once per distinct content.
std::int32_t blob_of(SDL_Surface* s) {
  SDL_Surface* conv = nullptr;
  // A blob has no room for a palette, so indexed pixels are first turned into plain ARGB. If that
  // fails the blob index is -1.
  if (s->format->palette || SDL_ISPIXELFORMAT_INDEXED(s->format->format)) {
    conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return -1;
    s = conv;
  }
  SDL_LockSurface(s);
  const std::size_t n = static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h);
  std::uint64_t h = 1469598103934665603ull;
  // The size, pitch and format are hashed ahead of the pixels, so equal bytes laid out
  // differently, such as a blank 64x32 and a blank 32x64 picture, become separate blobs.
  const std::int32_t head[4] = {s->w, s->h, s->pitch, static_cast<std::int32_t>(s->format->format)};
  h = fnv(head, sizeof head, h);
  h = fnv(s->pixels, n, h);
  std::int32_t id;
  auto it = rec().blob_by_hash.find(h);
  if (it != rec().blob_by_hash.end()) {
    id = it->second;
  } else {
    TextureBlob b;
    b.w = s->w;
    b.h = s->h;
    b.pitch = s->pitch;
    b.format = s->format->format;
    b.pixels.assign(static_cast<const std::uint8_t*>(s->pixels), static_cast<const std::uint8_t*>(s->pixels) + n);
    // Taken before the push, so it is the index the new blob will have.
    id = static_cast<std::int32_t>(rec().log.blobs.size());
    rec().log.blobs.push_back(std::move(b));
    rec().blob_by_hash.emplace(h, id);
  }
  SDL_UnlockSurface(s);
  if (conv) SDL_FreeSurface(conv);
  return id;
}

// The reference points into the ops vector and holds only until the next note, so callers fill in
// their fields at once. The texture's number is looked up here, so it must be registered before
// this call and not yet erased.
DrawOp& note(DrawOp::Kind k, const SDL_Texture* t = nullptr) {
  DrawOp op;
  op.kind = k;
  op.tex = id_of(t);
  rec().log.ops.push_back(op);
  return rec().log.ops.back();
}

// A copy the renderer wrote into the window itself, noted as the
// SDL_RenderCopyF it stands for.
void note_direct_copy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst);

}  // namespace

void start_recording() {
  Recorder& r = rec();
  r.log = DrawLog{};
  // Cleared together with the log, since its values are indexes into the blobs just dropped.
  r.blob_by_hash.clear();
  r.on = true;
  eng::Renderer::set_copy_note(&note_direct_copy);
}

bool stop_recording(const std::filesystem::path& file, std::string& error) {
  // The renderer's hook goes first, so no direct copy arrives once the log is being saved. The log
  // itself stays in memory until the next start.
  eng::Renderer::set_copy_note(nullptr);
  rec().on = false;
  return rec().log.save(file, error);
}

}  // namespace benchlog

using benchlog::DrawOp;
using benchlog::note;
using benchlog::real;
using benchlog::rec;
using benchlog::Scope;

namespace benchlog {
namespace {

void note_direct_copy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst) {
  // The same depth rule as for the wrappers: a copy reported from inside one of them is not noted
  // a second time.
  Scope scope;
  if (!scope.outer) return;
  DrawOp& op = note(DrawOp::copy, t);
  op.has_src = true;
  op.src = src;
  op.dst = dst;
}

}  // namespace
}  // namespace benchlog

extern "C" {

// The renderer's pictures on SDL's software renderer are streaming textures
// given their pixels once: noted as made when they are.
SDL_Texture* SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
  static auto fn = real<decltype(&SDL_CreateTexture)>("SDL_CreateTexture");
  Scope scope;
  SDL_Texture* t = fn(r, format, access, w, h);
  if (t) {
    // SDL may reuse the address of a freed texture, so what was known about it is dropped whether
    // or not this call is recorded.
    rec().ids.erase(t);
    rec().pending_format.erase(t);
    if (scope.outer && access == SDL_TEXTUREACCESS_STREAMING) {
      // The number is given now, to follow creation order, but the create op waits for the pixels
      // in SDL_UpdateTexture.
      rec().ids[t] = rec().next_id++;
      rec().pending_format[t] = format;
    }
  }
  return t;
}

int SDL_UpdateTexture(SDL_Texture* t, const SDL_Rect* rect, const void* pixels, int pitch) {
  static auto fn = real<decltype(&SDL_UpdateTexture)>("SDL_UpdateTexture");
  Scope scope;
  const int result = fn(t, rect, pixels, pitch);
  auto it = rec().pending_format.find(t);
  // Only the first successful update of the whole texture counts as its creation. A partial one
  // leaves the entry pending, and updates after the first are forwarded without a note.
  if (scope.outer && result == 0 && !rect && it != rec().pending_format.end()) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    // This surface only wraps the caller's pixels; blob_of copies them before the surface is
    // freed, so nothing refers to them after the call.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), w, h, 32, pitch, it->second);
    if (s) {
      note(DrawOp::create, t).aux = benchlog::blob_of(s);
      SDL_FreeSurface(s);
    }
    rec().pending_format.erase(it);
  }
  return result;
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
  static auto fn = real<decltype(&SDL_CreateTextureFromSurface)>("SDL_CreateTextureFromSurface");
  Scope scope;
  SDL_Texture* t = fn(r, s);
  if (t) {
    // Ids follow creation order; a texture made before recording keeps none.
    if (scope.outer) {
      const std::int32_t id = rec().next_id++;
      // Registered before the note, which would otherwise record -1 as the texture.
      rec().ids[t] = id;
      note(DrawOp::create, t).aux = benchlog::blob_of(s);
    } else {
      rec().ids.erase(t);
    }
  }
  return t;
}

void SDL_DestroyTexture(SDL_Texture* t) {
  static auto fn = real<decltype(&SDL_DestroyTexture)>("SDL_DestroyTexture");
  Scope scope;
  // Noted while the number is still known, and forgotten before SDL frees the address for reuse.
  // Textures without a number leave no trace in the log.
  if (scope.outer && benchlog::id_of(t) >= 0) note(DrawOp::destroy, t);
  rec().ids.erase(t);
  rec().pending_format.erase(t);
  fn(t);
}

int SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode m) {
  static auto fn = real<decltype(&SDL_SetTextureBlendMode)>("SDL_SetTextureBlendMode");
  Scope scope;
  // Noted before forwarding, as in the setters below, so the op is in the log whatever SDL
  // returns.
  if (scope.outer) note(DrawOp::blend_mode, t).aux = static_cast<std::int32_t>(m);
  return fn(t, m);
}

int SDL_SetTextureScaleMode(SDL_Texture* t, SDL_ScaleMode m) {
  static auto fn = real<decltype(&SDL_SetTextureScaleMode)>("SDL_SetTextureScaleMode");
  Scope scope;
  if (scope.outer) note(DrawOp::scale_mode, t).aux = static_cast<std::int32_t>(m);
  return fn(t, m);
}

int SDL_SetTextureColorMod(SDL_Texture* t, Uint8 r, Uint8 g, Uint8 b) {
  static auto fn = real<decltype(&SDL_SetTextureColorMod)>("SDL_SetTextureColorMod");
  Scope scope;
  if (scope.outer) {
    DrawOp& op = note(DrawOp::color_mod, t);
    op.r = r;
    op.g = g;
    op.b = b;
  }
  return fn(t, r, g, b);
}

int SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 a) {
  static auto fn = real<decltype(&SDL_SetTextureAlphaMod)>("SDL_SetTextureAlphaMod");
  Scope scope;
  if (scope.outer) note(DrawOp::alpha_mod, t).a = a;
  return fn(t, a);
}

int SDL_SetRenderDrawColor(SDL_Renderer* rd, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  static auto fn = real<decltype(&SDL_SetRenderDrawColor)>("SDL_SetRenderDrawColor");
  Scope scope;
  if (scope.outer) {
    DrawOp& op = note(DrawOp::draw_color);
    op.r = r;
    op.g = g;
    op.b = b;
    op.a = a;
  }
  return fn(rd, r, g, b, a);
}

int SDL_SetRenderDrawBlendMode(SDL_Renderer* rd, SDL_BlendMode m) {
  static auto fn = real<decltype(&SDL_SetRenderDrawBlendMode)>("SDL_SetRenderDrawBlendMode");
  Scope scope;
  if (scope.outer) note(DrawOp::draw_blend).aux = static_cast<std::int32_t>(m);
  return fn(rd, m);
}

int SDL_RenderClear(SDL_Renderer* rd) {
  static auto fn = real<decltype(&SDL_RenderClear)>("SDL_RenderClear");
  Scope scope;
  if (scope.outer) note(DrawOp::clear);
  return fn(rd);
}

int SDL_RenderSetClipRect(SDL_Renderer* rd, const SDL_Rect* rect) {
  static auto fn = real<decltype(&SDL_RenderSetClipRect)>("SDL_RenderSetClipRect");
  Scope scope;
  if (scope.outer) {
    DrawOp& op = note(DrawOp::clip);
    // Without a rectangle the flag stays 0, which stands for clipping switched off rather than an
    // empty area.
    op.has_src = rect != nullptr;
    if (rect) op.src = *rect;
  }
  return fn(rd, rect);
}

int SDL_RenderFillRectF(SDL_Renderer* rd, const SDL_FRect* rect) {
  static auto fn = real<decltype(&SDL_RenderFillRectF)>("SDL_RenderFillRectF");
  Scope scope;
  // A null rectangle is forwarded but not noted, since an op has no flag for a missing
  // destination.
  if (scope.outer && rect) note(DrawOp::fill_rect).dst = *rect;
  return fn(rd, rect);
}

int SDL_RenderCopyF(SDL_Renderer* rd, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
  static auto fn = real<decltype(&SDL_RenderCopyF)>("SDL_RenderCopyF");
  Scope scope;
  if (scope.outer && dst) {
    DrawOp& op = note(DrawOp::copy, t);
    op.has_src = src != nullptr;
    if (src) op.src = *src;
    op.dst = *dst;
  }
  return fn(rd, t, src, dst);
}

int SDL_RenderCopyExF(SDL_Renderer* rd, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                      const SDL_FPoint* center, SDL_RendererFlip flip) {
  static auto fn = real<decltype(&SDL_RenderCopyExF)>("SDL_RenderCopyExF");
  Scope scope;
  if (scope.outer && dst) {
    DrawOp& op = note(DrawOp::copy_ex, t);
    op.has_src = src != nullptr;
    if (src) op.src = *src;
    op.dst = *dst;
    op.angle = angle;
    op.has_center = center != nullptr;
    if (center) op.center = *center;
    op.flip = static_cast<std::uint8_t>(flip);
  }
  return fn(rd, t, src, dst, angle, center, flip);
}

int SDL_RenderGeometry(SDL_Renderer* rd, SDL_Texture* t, const SDL_Vertex* v, int vn, const int* idx, int in) {
  static auto fn = real<decltype(&SDL_RenderGeometry)>("SDL_RenderGeometry");
  Scope scope;
  if (scope.outer && v && vn > 0) {
    auto& log = rec().log;
    DrawOp& op = note(DrawOp::geometry, t);
    // Offsets are read before the data is appended. After one call with 4 vertices and 6 indices,
    // the next gets v0 = 4 and i0 = 6. Indices are stored as given, so they count from the op's
    // own v0. The op reference survives the inserts because the ops vector does not grow here.
    op.v0 = static_cast<std::int32_t>(log.vertices.size());
    op.vn = vn;
    op.i0 = static_cast<std::int32_t>(log.indices.size());
    op.in = idx ? in : 0;
    log.vertices.insert(log.vertices.end(), v, v + vn);
    if (idx) log.indices.insert(log.indices.end(), idx, idx + in);
  }
  return fn(rd, t, v, vn, idx, in);
}

void SDL_RenderPresent(SDL_Renderer* rd) {
  static auto fn = real<decltype(&SDL_RenderPresent)>("SDL_RenderPresent");
  Scope scope;
  // Noted ahead of the real call, so the op closes the frame after all its draws.
  if (scope.outer) note(DrawOp::present);
  fn(rd);
}

}  // extern "C"
