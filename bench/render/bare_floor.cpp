/*
 * Turns the scene's pictures and label texts into textures once, then issues the same copies from
 * the shared scene tables in each frame. Loading and text drawing happen in the open step, so a
 * frame holds only a clear, the copies and a present. The handle owns its textures but only
 * borrows the renderer, so it must be closed before the renderer is destroyed.
 */
#include "bench/render/bare_floor.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/render/bench_scene.h"

namespace kc_bench {

struct BareFloor {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* layers[4] = {};
  SDL_Texture* sprite = nullptr;
  std::vector<SDL_Texture*> labels;
  // Parallel to labels: both are pushed in the same pass, so index i names one label in each.
  std::vector<SDL_FRect> label_rects;
};

BareFloor* bare_floor_open(SDL_Renderer* renderer, const std::string& pictures_dir, const std::string& font_file) {
  auto* f = new BareFloor;
  f->renderer = renderer;
  // Bitmaps smoothed when scaled, as the engine draws them.
  for (int i = 0; i < 4; ++i) {
    f->layers[i] = IMG_LoadTexture(renderer, (pictures_dir + "/" + bench_layers[i].file).c_str());
    if (f->layers[i]) SDL_SetTextureScaleMode(f->layers[i], SDL_ScaleModeLinear);
  }
  f->sprite = IMG_LoadTexture(renderer, (pictures_dir + "/" + bench_sprite_file).c_str());
  if (f->sprite) SDL_SetTextureScaleMode(f->sprite, SDL_ScaleModeLinear);
  TTF_Init();
  TTF_Font* font = TTF_OpenFont(font_file.c_str(), static_cast<int>(bench_label_size));
  TTF_Font* outline = TTF_OpenFont(font_file.c_str(), static_cast<int>(bench_label_size));
  if (outline) TTF_SetFontOutline(outline, 2);
  for (int i = 0; i < bench_labels; ++i) {
    const std::string text = "Score " + std::to_string(1000 * i + 7);
    SDL_Surface* fg = font ? TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255}) : nullptr;
    SDL_Surface* bg = outline ? TTF_RenderUTF8_Blended(outline, text.c_str(), {43, 33, 64, 255}) : nullptr;
    if (!fg || !bg) continue;
    // The outline widens the text by 2 pixels on each side, so the fill goes 2 pixels in to sit
    // centred on it.
    SDL_Rect at{2, 2, fg->w, fg->h};
    SDL_BlitSurface(fg, nullptr, bg, &at);
    f->labels.push_back(SDL_CreateTextureFromSurface(renderer, bg));
    float x = 0, y = 0;
    bench_label(i, x, y);
    // From centre to top-left corner, on whole pixels: centre 160 with a width of 151 gives 84.5,
    // rounded to 85.
    f->label_rects.push_back({std::round(x - static_cast<float>(bg->w) / 2),
                              std::round(y - static_cast<float>(bg->h) / 2), static_cast<float>(bg->w),
                              static_cast<float>(bg->h)});
    SDL_FreeSurface(fg);
    SDL_FreeSurface(bg);
  }
  if (font) TTF_CloseFont(font);
  if (outline) TTF_CloseFont(outline);
  return f;
}

void bare_floor_frame(BareFloor* f) {
  SDL_Renderer* r = f->renderer;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  const float ppu = 64;
  for (int i = 0; i < 4; ++i) {
    const BenchLayer& l = bench_layers[i];
    for (float x = l.x; x < l.x + l.width; x += l.period) {
      // The view spans x from -10 to 10. The sky's tiles start at -10, 10 and 30: the last is
      // skipped, the one at 10 is still issued.
      if (x + l.w < -10 || x > 10) continue;
      // A layer's x is its left edge but its y is its middle, with y up: the sky's top is 360 -
      // 5.625 * 64 = 0.
      const SDL_FRect d{640 + x * ppu, 360 - (l.y + l.h / 2) * ppu, l.w * ppu, l.h * ppu};
      SDL_RenderCopyF(r, f->layers[i], nullptr, &d);
    }
  }
  for (int i = 0; i < bench_sprites; ++i) {
    float x = 0, y = 0, size = 0, rot = 0;
    bench_sprite(i, x, y, size, rot);
    const SDL_FRect d{640 + (x - size / 2) * ppu, 360 - (y + size / 2) * ppu, size * ppu, size * ppu};
    // SDL turns clockwise for positive angles, hence the sign.
    SDL_RenderCopyExF(r, f->sprite, nullptr, &d, -rot, nullptr, SDL_FLIP_NONE);
  }
  for (std::size_t i = 0; i < f->labels.size(); ++i) SDL_RenderCopyF(r, f->labels[i], nullptr, &f->label_rects[i]);
  SDL_RenderPresent(r);
}

void bare_floor_close(BareFloor* f) {
  for (SDL_Texture* t : f->layers)
    if (t) SDL_DestroyTexture(t);
  if (f->sprite) SDL_DestroyTexture(f->sprite);
  for (SDL_Texture* t : f->labels) SDL_DestroyTexture(t);
  TTF_Quit();
  delete f;
}

}  // namespace kc_bench
