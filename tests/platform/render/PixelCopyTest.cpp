// The renderer's own copies into the window: the same bytes as SDL's
// software blitter gives for the same copy, pixel for pixel.
#include "platform/render/PixelCopy.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace test {
namespace {

// Random pixels with every kind of alpha: clear, opaque and in between, in
// runs and alone, so that groups of pixels of one kind and of mixed kinds occur.
std::vector<Uint32> random_pixels(std::mt19937& rng, std::size_t n) {
  std::vector<Uint32> px(n);
  for (std::size_t i = 0; i < n; ++i) {
    Uint32 v = rng();
    const unsigned kind = (i / 8) % 4 == 0 ? 3u : rng() % 4;
    if (kind == 0) v &= 0x00ffffffu;
    if (kind == 1) v |= 0xff000000u;
    if (kind == 2) v = (v & 0x00ffffffu) | ((1u + rng() % 254u) << 24);
    px[i] = v;
  }
  return px;
}

// What SDL's blitter gives copying `s` over `d` (both `w` x `h`, packed).
std::vector<Uint32> sdl_blit(const std::vector<Uint32>& s, const std::vector<Uint32>& d, int w, int h,
                             Uint32 src_format, Uint32 dst_format, bool blend) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src_format);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, dst_format);
  std::vector<Uint32> out;
  if (src && dst) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        static_cast<Uint32*>(src->pixels)[y * src->pitch / 4 + x] = s[y * w + x];
        static_cast<Uint32*>(dst->pixels)[y * dst->pitch / 4 + x] = d[y * w + x];
      }
    SDL_SetSurfaceBlendMode(src, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(src, nullptr, dst, nullptr) == 0)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(static_cast<const Uint32*>(dst->pixels)[y * dst->pitch / 4 + x]);
  }
  if (src) SDL_FreeSurface(src);
  if (dst) SDL_FreeSurface(dst);
  return out;
}

}  // namespace

TEST(PixelCopyTest, GivesTheBytesOfSdlsBlitterOverRandomPixels) {
  struct Case {
    Uint32 src, dst;
    bool blend;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, true},
      {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888, true},
      {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, true},
      {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, true},
      {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, false},
      {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, false},
  };
  std::mt19937 rng(7);
  // Four pixels at a time, then eight where the processor has them.
  for (const bool wide : {false, true}) {
    if (eng::PixelCopy::use_wide(wide) != wide) continue;
    SCOPED_TRACE(wide ? "eight at a time" : "four at a time");
    for (const Case& c : cases) {
      ASSERT_TRUE(eng::PixelCopy::handles(c.src, c.dst, c.blend)) << SDL_GetPixelFormatName(c.src);
      // Widths around the four and eight pixels done at a time, so every tail length occurs.
      for (const int w : {1, 3, 4, 5, 7, 8, 9, 12, 13, 15, 16, 17, 23, 64, 257}) {
        const int h = 16;
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, c.src);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, c.dst);
        ASSERT_TRUE(src && sdl) << SDL_GetError();
        const std::vector<Uint32> s = random_pixels(rng, static_cast<std::size_t>(w) * h);
        std::vector<Uint32> d(s.size());
        for (Uint32& v : d) v = rng();
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            static_cast<Uint32*>(src->pixels)[y * src->pitch / 4 + x] = s[y * w + x];
            static_cast<Uint32*>(sdl->pixels)[y * sdl->pitch / 4 + x] = d[y * w + x];
          }
        SDL_SetSurfaceBlendMode(src, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        ASSERT_EQ(SDL_BlitSurface(src, nullptr, sdl, nullptr), 0) << SDL_GetError();
        for (int y = 0; y < h; ++y) eng::PixelCopy::row(&s[y * w], &d[y * w], w, c.src, c.dst, c.blend);
        int differ = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const Uint32 want = static_cast<const Uint32*>(sdl->pixels)[y * sdl->pitch / 4 + x];
            if (want != d[y * w + x] && ++differ <= 3)
              ADD_FAILURE() << SDL_GetPixelFormatName(c.src) << " to " << SDL_GetPixelFormatName(c.dst) << " width "
                            << w << ": source " << std::hex << s[y * w + x] << " gave " << d[y * w + x] << ", SDL "
                            << want;
          }
        SDL_FreeSurface(src);
        SDL_FreeSurface(sdl);
      }
    }
  }
  eng::PixelCopy::use_wide(true);
}

TEST(PixelCopyTest, CopiesOpaquePixelsAsTheBlendGivesThem) {
  const Uint32 formats[][2] = {{SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888},
                               {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888},
                               {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888},
                               {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888}};
  std::mt19937 rng(11);
  for (const bool wide : {false, true}) {
    if (eng::PixelCopy::use_wide(wide) != wide) continue;
    for (const auto& f : formats)
      for (const int w : {1, 3, 4, 7, 8, 9, 16, 23, 257}) {
        std::vector<Uint32> s(static_cast<std::size_t>(w)), d(s.size());
        for (Uint32& v : s) v = rng() | 0xff000000u;
        for (Uint32& v : d) v = rng();
        const std::vector<Uint32> want = sdl_blit(s, d, w, 1, f[0], f[1], true);
        eng::PixelCopy::opaque_row(s.data(), d.data(), w, f[0]);
        EXPECT_EQ(d, want) << SDL_GetPixelFormatName(f[0]) << " to " << SDL_GetPixelFormatName(f[1]) << " width " << w
                           << (wide ? ", eight at a time" : ", four at a time");
      }
  }
  eng::PixelCopy::use_wide(true);
}

TEST(PixelCopyTest, LeavesToSdlTheCopiesItDoesNotMakeAlike) {
  // An unblended copy that moves channels, and a window of another depth, are SDL's.
  EXPECT_FALSE(eng::PixelCopy::handles(SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, false));
  EXPECT_FALSE(eng::PixelCopy::handles(SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB565, true));
}

}  // namespace test
