// DrawLog: the SDL draw calls of a run of frames, with the pixels of every
// texture they use, so that a program with no game code can issue the very
// same calls again. The suite records it from the game's renderer; the floor
// program replays it. Texture pixels are stored once per distinct picture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace benchlog {

// One recorded SDL call. `tex` is a texture id (its creation order in the run).
struct DrawOp {
  enum Kind : std::uint8_t {
    create,      // tex made from blob `aux`
    destroy,     // tex released
    blend_mode,  // SDL_SetTextureBlendMode(tex, aux)
    scale_mode,  // SDL_SetTextureScaleMode(tex, aux)
    color_mod,   // SDL_SetTextureColorMod(tex, r, g, b)
    alpha_mod,   // SDL_SetTextureAlphaMod(tex, a)
    draw_color,  // SDL_SetRenderDrawColor(r, g, b, a)
    draw_blend,  // SDL_SetRenderDrawBlendMode(aux)
    clear,       // SDL_RenderClear
    clip,        // SDL_RenderSetClipRect(src when has_src, else none)
    fill_rect,   // SDL_RenderFillRectF(dst)
    copy,        // SDL_RenderCopyF(tex, src?, dst)
    copy_ex,     // SDL_RenderCopyExF(tex, src?, dst, angle, center?, flip)
    geometry,    // SDL_RenderGeometry(tex or none, vertices [v0, v0+vn), indices [i0, i0+in))
    present,     // SDL_RenderPresent: the end of a frame
  };
  Kind kind = present;
  std::uint8_t has_src = 0, has_center = 0, flip = 0;
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  std::int32_t tex = -1, aux = 0;
  std::int32_t v0 = 0, vn = 0, i0 = 0, in = 0;
  SDL_Rect src{};
  SDL_FRect dst{};
  double angle = 0;
  SDL_FPoint center{};
};

// The pixels a texture was made from.
struct TextureBlob {
  std::int32_t w = 0, h = 0, pitch = 0;
  std::uint32_t format = 0;
  std::vector<std::uint8_t> pixels;
};

// How the copies of a log meet their textures. SDL's software renderer
// truncates a copy's destination to whole pixels and copies pixel for pixel
// only when that equals the source's size; any other copy takes its scaling
// path. A scaled copy whose destination is within a pixel of the source in
// both directions was meant to be drawn at the texture's size: accidental.
struct CopyCounts {
  long frames = 0;
  long copies = 0, scaled = 0, accidental = 0, turned = 0;      // turned: rotated or flipped
  double pixels = 0, scaled_pixels = 0, accidental_pixels = 0;  // destination pixels
};

struct DrawLog {
  std::vector<TextureBlob> blobs;
  std::vector<DrawOp> ops;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  bool save(const std::filesystem::path& file, std::string& error) const;
  bool load(const std::filesystem::path& file, std::string& error);
  // Over the first `frames` frames (all when 0).
  CopyCounts count_copies(long frames = 0) const;
};

}  // namespace benchlog
