// GlyphStamps: strings of digits (the counters a ride changes every few
// frames) drawn from each digit's raster, kept once a font, into a reused
// buffer: no allocation a text change. The pixels are SDL_ttf's blended
// rendering's own: the glyphs' coverage OR-ed into a surface of the text's
// colour, glyph k at the whole pixel below k advances (the advance in 64ths
// of a pixel, as the shaper places them), the surface as wide as SDL_ttf
// makes it. A font is taken on only when a string holding every pair of
// digits, longer than any counter, comes out of the stamps exactly as SDL_ttf
// draws it; other fonts, and other texts, are drawn by SDL_ttf.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/TextPixels.h"

namespace eng {

class GlyphStamps {
 public:
  // Whether `line` is drawn from the stamps of `font`, opened with an outline
  // of `outline_px` (the stamps are made, and checked, the first time a font
  // is asked for).
  bool covers(TTF_Font* font, int outline_px, std::string_view line);
  // Draws a covered `line` in `color` into `out`.
  void draw(TTF_Font* font, std::string_view line, Color color, TextPixels& out) const;

  // The digit string the check draws: every pair of digits once.
  static const std::string& every_pair();

  // Fonts whose check string would be wider than this are left to SDL_ttf.
  static constexpr int max_check_width = 16384;

 private:
  struct Stamp {
    int left = 0, right = 0;  // the glyph's box from its pen position (no outline)
    int origin = 0;           // the pen position in the stamp
    int w = 0;
    std::vector<Uint8> alpha;  // w x height coverage
  };
  struct Stamps {
    bool ok = false;
    int outline = 0, height = 0;
    int advance = 0;          // 64ths of a pixel
    std::size_t max_len = 0;  // the longest string the check vouches for
    std::array<Stamp, 10> digits;
  };
  // Where a line's pen starts and how wide it is.
  struct Span {
    int origin = 0, w = 0;
  };

  static Stamps make(TTF_Font* font, int outline_px);
  static bool make_stamp(TTF_Font* font, int digit, Stamps& s);
  static Span span(const Stamps& s, std::string_view line);
  static bool matches(const Stamps& s, std::string_view line, const SDL_Surface* drawn);
  static void compose(const Stamps& s, std::string_view line, Uint32 rgb, TextPixels& out);

  std::map<TTF_Font*, Stamps> fonts_;
};

}  // namespace eng
