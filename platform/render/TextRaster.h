// TextRaster: turns text into pixels with the game font (SDL2_ttf): lines split
// on "\n", each aligned left, centred or right within the block, with an
// optional outline drawn around the glyphs. Fonts are opened once per pixel
// size and outline width.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace eng {

class TextRaster {
 public:
  // Uses content_dir/fonts/DejaVuSans-Bold.ttf, else the system's DejaVu Sans Bold.
  TextRaster(const std::filesystem::path& content_dir, Log& log);
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // A new ARGB surface with the text at `pixel_size`, or nullptr (no font, or
  // nothing to draw). The caller frees it.
  SDL_Surface* render(const std::string& text, int pixel_size, Color color, int outline_px, Color outline, int align);

 private:
  TTF_Font* font(int pixel_size, int outline_px);
  SDL_Surface* line_surface(const std::string& line, int pixel_size, Color color, int outline_px, Color outline);

  Log& log_;
  std::filesystem::path font_file_;
  bool ttf_ok_ = false;
  bool reported_ = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

}  // namespace eng
