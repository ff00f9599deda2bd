/*
 * Turns a text of one or more lines into straight-alpha ARGB pixels. render() splits the text at
 * newlines, has line_pixels() rasterise each line into its own reused buffer, with the outline
 * beneath the fill, then blends the lines into one shared output picture. Glyphs come from the
 * stamps where they cover the line, else from SDL_ttf with fonts opened on first use. The returned
 * pixels live in that shared picture, so the next render() overwrites them.
 */
#include "platform/render/TextRaster.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

SDL_Color sdl(Color c) { return {c.r, c.g, c.b, 255}; }

// Straight-alpha "over" of `src` onto `dst` at (x, y).
void blend_over(TextPixels& dst, const TextPixels& src, int x, int y) {
  for (int sy = 0; sy < src.h; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= dst.h) continue;
    const Uint32* s = src.row(sy);
    Uint32* d = dst.row(dy);
    for (int sx = 0; sx < src.w; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= dst.w) continue;
      const Uint32 sp = s[sx];
      const Uint32 sa = sp >> 24;
      if (sa == 0) continue;
      const Uint32 dp = d[dx];
      const Uint32 da = dp >> 24;
      if (sa == 255 || da == 0) {
        d[dx] = sp;
        continue;
      }
      // out = s*sa + d*da*(1-sa), normalised by the resulting alpha.
      const Uint32 dw = da * (255 - sa) / 255;
      // Never 0, since sa > 0 here, and at most 255, so no channel spills into its neighbour.
      // White at sa 128 over opaque black: dw = 127, oa = 255, each channel 128.
      const Uint32 oa = sa + dw;
      auto mix = [&](int shift) {
        const Uint32 sc = (sp >> shift) & 0xff, dc = (dp >> shift) & 0xff;
        return ((sc * sa + dc * dw) / oa) << shift;
      };
      d[dx] = (oa << 24) | mix(16) | mix(8) | mix(0);
    }
  }
}

// Takes ownership of `s`: it is returned as it is or freed after conversion. Null when `s` is null
// or the conversion fails.
SDL_Surface* to_argb(SDL_Surface* s) {
  if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

}  // namespace

TextRaster::TextRaster(const std::filesystem::path& content_dir, Log& log) : log_(log) {
  ttf_ok_ = TTF_Init() == 0;
  if (!ttf_ok_) log_.error(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
  std::error_code ec;
  font_file_ = content_dir / "fonts" / "DejaVuSans-Bold.ttf";
  if (!std::filesystem::is_regular_file(font_file_, ec))
    font_file_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

TextRaster::~TextRaster() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  // Fonts must be closed before TTF_Quit shuts the library they belong to.
  fonts_.clear();
  if (ttf_ok_) TTF_Quit();
}

TTF_Font* TextRaster::font(int pixel_size, int outline_px) {
  if (!ttf_ok_) return nullptr;
  const auto key = std::make_pair(pixel_size, outline_px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(font_file_.string().c_str(), pixel_size);
  if (!f && !reported_) {
    reported_ = true;
    log_.error("text: cannot open the font \"" + font_file_.string() + "\": " + TTF_GetError());
  }
  if (f) {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontOutline(f, outline_px);
  }
  // A failed open is kept too, as null, so the file is not tried again for this size and outline.
  fonts_[key] = f;
  return f;
}

bool TextRaster::glyphs(std::string_view line, TTF_Font* f, int outline_px, Color color, TextPixels& out) {
  if (stamps_.covers(f, outline_px, line)) {
    stamps_.draw(f, line, color, out);
    return true;
  }
  // SDL_ttf needs a terminated string, and `line` may be a slice in the middle of a text.
  line_text_.assign(line);
  SDL_Surface* s = to_argb(TTF_RenderUTF8_Blended(f, line_text_.c_str(), sdl(color)));
  if (!s) return false;
  out.reset(s->w, s->h);
  SDL_LockSurface(s);
  // Row by row, because a surface's pitch may include padding while `out` is packed.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(out.row(y), static_cast<const Uint8*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

bool TextRaster::line_pixels(std::string_view line, int pixel_size, Color color, int outline_px, Color outline,
                             TextPixels& out) {
  TTF_Font* inner = font(pixel_size, 0);
  if (!inner || line.empty() || !glyphs(line, inner, 0, color, out)) return false;
  if (outline_px <= 0) return true;
  TTF_Font* outer = font(pixel_size, outline_px);
  // Without its outline the line still counts as drawn, with the fill alone.
  if (!outer || !glyphs(line, outer, outline_px, outline, outline_)) return true;
  // An outlined glyph grows by outline_px on each side, so the fill is shifted by that much to sit
  // in its middle. The swap hands over the result and keeps both buffers' room.
  blend_over(outline_, out, outline_px, outline_px);
  std::swap(out, outline_);
  return true;
}

void TextRaster::warm(int pixel_size, int outline_px) {
  pixel_size = std::clamp(pixel_size, 1, 512);
  outline_px = std::clamp(outline_px, 0, pixel_size);
  if (!warmed_.emplace(pixel_size, outline_px).second) return;
  static const std::string printable = [] {
    std::string s;
    for (char c = ' '; c <= '~'; ++c) s += c;
    return s;
  }();
  // Visits 0 and then outline_px (0 and 3 for an outline of 3), or just 0 without one. The
  // surfaces are discarded: rendering them fills SDL_ttf's glyph cache.
  for (int o = 0; o <= outline_px; o += std::max(1, outline_px)) {
    if (TTF_Font* f = font(pixel_size, o))
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, printable.c_str(), sdl(Color{255, 255, 255, 255})))
        SDL_FreeSurface(s);
  }
}

const TextPixels* TextRaster::render(const std::string& text, int pixel_size, Color color, int outline_px,
                                     Color outline, int align) {
  pixel_size = std::clamp(pixel_size, 1, 512);
  outline_px = std::clamp(outline_px, 0, pixel_size);
  TTF_Font* inner = font(pixel_size, 0);
  if (!inner || text.empty()) return nullptr;

  std::size_t count = 0;
  for (std::size_t start = 0;; ++count) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    // The list only grows, so `count`, not its size, tells which lines belong to this text.
    if (lines_.size() <= count) lines_.emplace_back();
    TextPixels& line = lines_[count];
    // An empty or failed line is emptied, lest an earlier text's pixels show, but keeps its place
    // in the height.
    if (!line_pixels(std::string_view(text).substr(start, end - start), pixel_size, color, outline_px, outline, line))
      line.reset(0, 0);
    if (end == text.size()) break;
    start = end + 1;
  }
  ++count;
  const int skip = TTF_FontLineSkip(inner);
  int width = 0;
  for (std::size_t i = 0; i < count; ++i) width = std::max(width, lines_[i].w);
  if (width <= 0) return nullptr;
  // Two lines with skip 30, font height 28 and outline 2 give 30 + 28 + 4 = 62 rows.
  out_.reset(width, skip * static_cast<int>(count - 1) + TTF_FontHeight(inner) + 2 * outline_px);
  for (std::size_t i = 0; i < count; ++i) {
    const TextPixels& s = lines_[i];
    if (s.empty()) continue;
    const int x = align == 0 ? 0 : (align == 2 ? width - s.w : (width - s.w) / 2);
    // Blended rather than copied, since a line's outline can reach into the rows of the line
    // above.
    blend_over(out_, s, x, static_cast<int>(i) * skip);
  }
  return &out_;
}

}  // namespace eng
