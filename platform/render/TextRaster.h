// TextRaster: turns text into pixels with the game font (SDL2_ttf): lines split
// on "\n", each aligned left, centred or right within the block, with an
// optional outline drawn around the glyphs. Fonts are opened once per pixel
// size and outline width. Lines of digits come from the font's glyph stamps;
// every buffer is kept for the next text, so a counter's change allocates
// nothing.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/render/GlyphStamps.h"
#include "platform/render/TextPixels.h"

namespace eng {

class TextRaster {
 public:
  // Uses content_dir/fonts/DejaVuSans-Bold.ttf, else the system's DejaVu Sans Bold.
  TextRaster(const std::filesystem::path& content_dir, Log& log);
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // The text's pixels at `pixel_size`, or nullptr (no font, or nothing to
  // draw). They stay in the raster's own buffer until the next render.
  const TextPixels* render(const std::string& text, int pixel_size, Color color, int outline_px, Color outline,
                           int align);
  // Opens the fonts a text at `pixel_size` with `outline_px` is drawn with and
  // has every printable ASCII glyph of them loaded once, so that a later text
  // of those glyphs costs no glyph loading (the pixels are the same).
  void warm(int pixel_size, int outline_px);

 private:
  TTF_Font* font(int pixel_size, int outline_px);
  // One line in `font` (opened with `outline_px`) into `out`: false when nothing is drawn.
  bool glyphs(std::string_view line, TTF_Font* font, int outline_px, Color color, TextPixels& out);
  bool line_pixels(std::string_view line, int pixel_size, Color color, int outline_px, Color outline, TextPixels& out);

  Log& log_;
  std::filesystem::path font_file_;
  bool ttf_ok_ = false;
  bool reported_ = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::set<std::pair<int, int>> warmed_;
  GlyphStamps stamps_;
  std::vector<TextPixels> lines_;  // a text's lines, each with its outline
  TextPixels outline_;             // a line's outline, under its glyphs
  TextPixels out_;
  std::string line_text_;  // a line as SDL_ttf takes it
};

}  // namespace eng
