#include "platform/render/TextRaster.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {

SDL_Color sdl(Color c) { return {c.r, c.g, c.b, 255}; }

// Straight-alpha "over" of `src` onto `dst` at (x, y); both ARGB8888.
void blend_over(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
  SDL_LockSurface(dst);
  SDL_LockSurface(src);
  for (int sy = 0; sy < src->h; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= dst->h) continue;
    const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int sx = 0; sx < src->w; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= dst->w) continue;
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
      const Uint32 oa = sa + dw;
      auto mix = [&](int shift) {
        const Uint32 sc = (sp >> shift) & 0xff, dc = (dp >> shift) & 0xff;
        return ((sc * sa + dc * dw) / oa) << shift;
      };
      d[dx] = (oa << 24) | mix(16) | mix(8) | mix(0);
    }
  }
  SDL_UnlockSurface(src);
  SDL_UnlockSurface(dst);
}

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
  fonts_[key] = f;
  return f;
}

SDL_Surface* TextRaster::line_surface(const std::string& line, int pixel_size, Color color, int outline_px,
                                      Color outline) {
  TTF_Font* inner = font(pixel_size, 0);
  if (!inner || line.empty()) return nullptr;
  SDL_Surface* fg = to_argb(TTF_RenderUTF8_Blended(inner, line.c_str(), sdl(color)));
  if (!fg || outline_px <= 0) return fg;
  TTF_Font* outer = font(pixel_size, outline_px);
  SDL_Surface* bg = outer ? to_argb(TTF_RenderUTF8_Blended(outer, line.c_str(), sdl(outline))) : nullptr;
  if (!bg) return fg;
  blend_over(bg, fg, outline_px, outline_px);
  SDL_FreeSurface(fg);
  return bg;
}

SDL_Surface* TextRaster::render(const std::string& text, int pixel_size, Color color, int outline_px, Color outline,
                                int align) {
  pixel_size = std::clamp(pixel_size, 1, 512);
  outline_px = std::clamp(outline_px, 0, pixel_size);
  TTF_Font* inner = font(pixel_size, 0);
  if (!inner || text.empty()) return nullptr;

  std::vector<SDL_Surface*> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(line_surface(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                                 pixel_size, color, outline_px, outline));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const int skip = TTF_FontLineSkip(inner);
  int width = 0;
  for (SDL_Surface* s : lines)
    if (s) width = std::max(width, s->w);
  const int height = skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(inner) + 2 * outline_px;
  SDL_Surface* out = nullptr;
  if (width > 0) {
    out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) SDL_FillRect(out, nullptr, 0);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SDL_Surface* s = lines[i];
    if (!s) continue;
    if (out) {
      const int x = align == 0 ? 0 : (align == 2 ? width - s->w : (width - s->w) / 2);
      blend_over(out, s, x, static_cast<int>(i) * skip);
    }
    SDL_FreeSurface(s);
  }
  return out;
}

}  // namespace eng
