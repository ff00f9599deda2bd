/*
 * Builds digit strings from ten stored coverage bitmaps for each font. covers must come before
 * draw: it makes a font's stamps on first use and says whether they may serve the line. make cuts
 * the stamps, then searches for the advance at which compose reproduces SDL_ttf's drawing of the
 * test string. span and compose serve both that check and the real drawing, so a change to either
 * is tested against SDL_ttf when a font is first used.
 */
#include "platform/render/GlyphStamps.h"

#include <algorithm>

namespace eng {
namespace {

bool all_digits(std::string_view line) {
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const SDL_Color white{255, 255, 255, 255};

}  // namespace

// The string starts 0010203 and is 101 digits long, which gives 100 neighbouring pairs. The
// closing 0 supplies the pair 90.
const std::string& GlyphStamps::every_pair() {
  // The Lyndon words of one and two digits in order, and the first digit
  // again: each of the 100 pairs appears once.
  static const std::string s = [] {
    std::string out;
    for (char a = '0'; a <= '9'; ++a) {
      out += a;
      for (char b = static_cast<char>(a + 1); b <= '9'; ++b) {
        out += a;
        out += b;
      }
    }
    return out + '0';
  }();
  return s;
}

bool GlyphStamps::covers(TTF_Font* font, int outline_px, std::string_view line) {
  if (!font || !all_digits(line)) return false;
  auto it = fonts_.find(font);
  // The font pointer alone is the key, so outline_px counts only on the first call for a font. A
  // font that fails is kept with ok false and is not tried again.
  if (it == fonts_.end()) it = fonts_.emplace(font, make(font, outline_px)).first;
  return it->second.ok && line.size() <= it->second.max_len;
}

void GlyphStamps::draw(TTF_Font* font, std::string_view line, Color color, TextPixels& out) const {
  const auto it = fonts_.find(font);
  // An unknown font leaves `out` untouched.
  if (it == fonts_.end()) return;
  compose(it->second, line, (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b, out);
}

// As SDL_ttf sizes a line: the glyphs' boxes at their whole-pixel pen
// positions and the pen's end, widened by the outline on both sides.
GlyphStamps::Span GlyphStamps::span(const Stamps& s, std::string_view line) {
  int minx = 0, maxx = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const Stamp& g = s.digits[static_cast<std::size_t>(line[k] - '0')];
    // Multiplying before dividing keeps rounding from adding up: with an advance of 600, digit 3
    // starts at 1800 / 64 = 28, not at 3 x 9 = 27.
    const int pen = static_cast<int>(k) * s.advance / 64;
    minx = std::min(minx, pen + g.left);
    maxx = std::max(maxx, pen + g.right);
  }
  maxx = std::max(maxx, static_cast<int>(line.size()) * s.advance / 64);
  const int w = maxx - minx;
  // For example, minx -1, maxx 30 and an outline of 2 give an origin of 3 and a width of 35.
  return {-minx + s.outline, w == 0 ? 0 : w + 2 * s.outline};
}

void GlyphStamps::compose(const Stamps& s, std::string_view line, Uint32 rgb, TextPixels& out) {
  const Span sp = span(s, line);
  out.reset(sp.w, s.height);
  for (std::size_t k = 0; k < line.size(); ++k) {
    const Stamp& g = s.digits[static_cast<std::size_t>(line[k] - '0')];
    // Lines up the pen position inside the stamp with the digit's pen position in the line.
    const int x0 = sp.origin + static_cast<int>(k) * s.advance / 64 - g.origin;
    for (int y = 0; y < s.height; ++y) {
      const Uint8* a = g.alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w);
      Uint32* d = out.row(y);
      // Columns outside the buffer are skipped on both sides. Where neighbours overlap their
      // coverage is OR-ed, so 0x80 and 0x40 give 0xC0.
      for (int x = std::max(0, -x0); x < g.w && x0 + x < out.w; ++x) d[x0 + x] |= Uint32{a[x]} << 24;
    }
  }
  // Pixels without coverage take the colour too, because matches compares whole 32-bit pixels.
  for (Uint32& p : out.px) p |= rgb;
}

bool GlyphStamps::matches(const Stamps& s, std::string_view line, const SDL_Surface* drawn) {
  TextPixels mine;
  compose(s, line, 0xffffff, mine);
  if (mine.w != drawn->w || mine.h != drawn->h) return false;
  for (int y = 0; y < mine.h; ++y) {
    // Rows are found by the surface's pitch, which may be larger than its width in bytes.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(drawn->pixels) + y * drawn->pitch);
    if (!std::equal(mine.row(y), mine.row(y) + mine.w, row)) return false;
  }
  return true;
}

// One digit drawn alone, and its box.
bool GlyphStamps::make_stamp(TTF_Font* font, int digit, Stamps& s) {
  Stamp& st = s.digits[static_cast<std::size_t>(digit)];
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>('0' + digit), &minx, &maxx, &miny, &maxy, &advance) != 0)
    return false;
  st.left = minx;
  // Takes the outline's two widths off the box; span adds them back once for the whole line.
  st.right = maxx - 2 * s.outline;
  st.origin = -std::min(0, st.left) + s.outline;
  const char text[2] = {static_cast<char>('0' + digit), 0};
  SDL_Surface* g = TTF_RenderUTF8_Blended(font, text, white);
  // Digit 0 sets the height and the others must equal it, since compose uses one height for all
  // stamps. The format check lets the top byte be read as coverage.
  const bool usable =
      g && g->format->format == SDL_PIXELFORMAT_ARGB8888 && g->w > 0 && g->h > 0 && (digit == 0 || g->h == s.height);
  if (usable) {
    s.height = g->h;
    st.w = g->w;
    st.alpha.resize(static_cast<std::size_t>(g->w) * static_cast<std::size_t>(g->h));
    for (int y = 0; y < g->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(g->pixels) + y * g->pitch);
      for (int x = 0; x < g->w; ++x)
        st.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(g->w) + static_cast<std::size_t>(x)] =
            static_cast<Uint8>(row[x] >> 24);
    }
  }
  if (g) SDL_FreeSurface(g);
  return usable;
}

GlyphStamps::Stamps GlyphStamps::make(TTF_Font* font, int outline_px) {
  Stamps s;
  s.outline = outline_px;
  for (int d = 0; d < 10; ++d)
    if (!make_stamp(font, d, s)) return {};
  const std::string& pairs = every_pair();
  int widest = 0;
  for (const Stamp& st : s.digits) widest = std::max(widest, st.w);
  // The width is bounded before anything is drawn: a widest stamp of 162 pixels gives 16362 and
  // passes, 163 gives 16463 and is refused.
  if (widest * static_cast<int>(pairs.size()) > max_check_width) return {};
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, pairs.c_str(), white);
  if (!drawn) return {};
  if (drawn->format->format == SDL_PIXELFORMAT_ARGB8888) {
    // The advance, in 64ths of a pixel, that gives the drawn string's width
    // and then every one of its pixels.
    const int n = static_cast<int>(pairs.size());
    // A string 1010 pixels wide without outline gives 1010 x 64 / 101 = 640, and the search then
    // runs from 512 to 768, two pixels either way.
    const int guess = (drawn->w - 2 * s.outline) * 64 / n;
    for (int a = std::max(1, guess - 2 * 64); a <= guess + 2 * 64 && !s.ok; ++a) {
      s.advance = a;
      // The width is compared first, so most candidates need no composing.
      s.ok = span(s, pairs).w == drawn->w && matches(s, pairs, drawn);
    }
    s.max_len = pairs.size();
  }
  SDL_FreeSurface(drawn);
  return s.ok ? s : Stamps{};
}

}  // namespace eng
