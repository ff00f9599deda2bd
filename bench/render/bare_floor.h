// The floor of the render benchmark: a bare SDL2 program (no engine code) that
// draws the benchmark scene's textures in the same order, to measure what the
// engine's renderer adds on top of SDL itself.
#pragma once

#include <SDL.h>

#include <string>

namespace kc_bench {

struct BareFloor;

// Loads the scene's pictures from `pictures_dir` and the label texts with `font_file`.
BareFloor* bare_floor_open(SDL_Renderer* renderer, const std::string& pictures_dir, const std::string& font_file);
// Draws and presents one frame.
void bare_floor_frame(BareFloor* floor);
void bare_floor_close(BareFloor* floor);

}  // namespace kc_bench
