// The benchmark scene, shared by the engine run and the bare SDL2 floor so
// both draw the same textures at the same places in the same order: four
// tiled parallax layers, 40 sprites, 10 text labels.
#pragma once

namespace kc_bench {

struct BenchLayer {
  const char* file;
  int tex_w, tex_h;          // pixels of the generated picture
  float x, y, w, h, period;  // world units; tiles from x every `period`
  float width;               // tiled span
};

inline constexpr BenchLayer bench_layers[4] = {
    {"sky.png", 1280, 720, -10, 0, 20, 11.25f, 20, 60},
    {"city.png", 1024, 512, -12, 1, 12.9f, 6.45f, 12.9f, 60},
    {"houses.png", 1024, 512, -13, -0.5f, 25.83f, 6, 25.83f, 80},
    {"road.png", 1024, 256, -14, -4.5f, 25.9f, 3, 25.9f, 80},
};

inline constexpr int bench_sprites = 40;
inline constexpr int bench_labels = 10;
inline constexpr const char* bench_sprite_file = "coin.png";
inline constexpr int bench_sprite_px = 128;
inline constexpr float bench_label_size = 32;

// Where sprite i sits (world units) and its size and rotation.
inline void bench_sprite(int i, float& x, float& y, float& size, float& rotation) {
  x = -9.0f + static_cast<float>(i % 10) * 2.0f;
  y = -3.0f + static_cast<float>(i / 10) * 1.6f;
  size = 0.8f;
  rotation = static_cast<float>((i * 37) % 90) - 45.0f;
}

// Label i: centred at a reference point (1280x720, y down).
inline void bench_label(int i, float& x, float& y) {
  x = 160.0f + static_cast<float>(i % 5) * 240.0f;
  y = 60.0f + static_cast<float>(i / 5) * 60.0f;
}

}  // namespace kc_bench
