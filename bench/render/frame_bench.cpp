// The cost of one rendered 1280x720 frame (offscreen, SDL's software
// renderer) of a scene with four tiled parallax layers, 40 sprites and 10
// labels, beside a bare SDL2 program drawing the same textures in the same
// order. Reports both per-frame times and their ratio (goal: within 1.3x).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/render/bare_floor.h"
#include "bench/render/bench_scene.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;
using namespace kc_bench;

// A two-tone picture, so blending and sampling do real work.
void write_png(const fs::path& file, int w, int h, Uint32 top, Uint32 bottom, bool round) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Uint32 c = y < h / 2 ? top : bottom;
      if (round) {
        const int dx = x - w / 2, dy = y - h / 2;
        // Outside a circle of radius w / 2 the pixel becomes fully transparent. With w = 128 the
        // corner gives 64 * 64 + 64 * 64 = 8192, above 4096, so it is cleared.
        if (dx * dx + dy * dy > (w / 2) * (w / 2)) c = 0;
      }
      // pitch is the row length in bytes, padding included; divided by the 4 bytes of a pixel it
      // gives the step from one row to the next.
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = c;
    }
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

// Builds the engine's scene from the same tables and helpers that the bare floor reads, in the
// same order: layers, sprites, labels. A change to what one side draws must be made on the other
// too, or the ratio compares different work.
std::string scene_json() {
  using test::json;
  json objects = json::array();
  // The pivot (0, 0.5) makes a layer's position its left edge at mid height, which is how the bare
  // floor reads l.x and l.y.
  for (const BenchLayer& l : bench_layers)
    objects.push_back(test::object("layer", {l.x, l.y},
                                   json::array({{{"class", "Sprite"},
                                                 {"picture", l.file},
                                                 {"size", {l.w, l.h}},
                                                 {"pivot", {0, 0.5}},
                                                 {"tile_period", l.period},
                                                 {"tile_width", l.width}}})));
  for (int i = 0; i < bench_sprites; ++i) {
    float x = 0, y = 0, size = 0, rot = 0;
    bench_sprite(i, x, y, size, rot);
    json coin = test::object(
        "coin", {x, y},
        json::array({{{"class", "Sprite"}, {"picture", bench_sprite_file}, {"size", {size, size}}, {"layer", 10}}}));
    // The rotation belongs to the object, not to its Sprite component, so it is added beside the
    // component list.
    coin["rotation"] = rot;
    objects.push_back(std::move(coin));
  }
  for (int i = 0; i < bench_labels; ++i) {
    float x = 0, y = 0;
    bench_label(i, x, y);
    // The texts run from "Score 7" to "Score 9007" and must match those the bare floor renders.
    // The object itself stays at the origin; the label's own position field places it.
    objects.push_back(test::object("label", {0, 0},
                                   json::array({{{"class", "TextLabel"},
                                                 {"text", "Score " + std::to_string(1000 * i + 7)},
                                                 {"font_size", bench_label_size},
                                                 {"anchor", {0, 0}},
                                                 {"position", {x, y}},
                                                 {"size", {240, 60}}}})));
  }
  return json{{"objects", objects}}.dump();
}

// Steps the scene once, then times only drawing: each iteration draws one engine frame and one
// bare frame, with separate clocks for the two. The time the library itself reports covers both
// together, so the counters are what to read.
void BM_RenderedFrame(benchmark::State& state) {
  // These must be set before SDL starts its video, which reads them then; the last argument
  // replaces values already in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  // The process id keeps benchmarks running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("kc-render-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "content" / "scenes");
  fs::create_directories(root / "content" / "pictures");
  const fs::path pictures = root / "content" / "pictures";
  const Uint32 tops[4] = {0xffffb86b, 0xff6c5b7b, 0xffc06c84, 0xff3d3b4f};
  const Uint32 bottoms[4] = {0xffff7e67, 0xff5c4b6b, 0xfff8b195, 0xfff6e7c1};
  for (int i = 0; i < 4; ++i)
    write_png(pictures / bench_layers[i].file, bench_layers[i].tex_w, bench_layers[i].tex_h, tops[i], bottoms[i],
              false);
  write_png(pictures / bench_sprite_file, bench_sprite_px, bench_sprite_px, 0xffffd23f, 0xfff29e0c, true);
  std::ofstream(root / "content" / "scenes" / "bench.json") << scene_json();
  {
    eng::Engine engine(eng::EngineConfig{root / "content", root / "data", 1, false}, eng::platform_parts());
    // start returns an error message, so an empty string means the scene loaded.
    if (!engine.start("bench").empty()) {
      state.SkipWithError("the benchmark scene was refused");
      return;
    }
    test::step_frames(engine);
    SDL_Window* window = eng::Renderer::make_offscreen_window(1280, 720);
    SDL_Window* bare_window = SDL_CreateWindow("floor", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    SDL_Renderer* bare_renderer = SDL_CreateRenderer(bare_window, -1, SDL_RENDERER_SOFTWARE);
    {
      // The inner block destroys the engine's renderer before the window it draws to, and while
      // the engine it refers to still exists.
      eng::Renderer renderer(engine, window);
      BareFloor* floor =
          bare_floor_open(bare_renderer, pictures.string(), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
      for (int i = 0; i < 5; ++i) {  // warm: textures and text made
        renderer.draw_frame();
        bare_floor_frame(floor);
      }
      using clock = std::chrono::steady_clock;
      double engine_s = 0, bare_s = 0;
      // Drawing both in the same iteration exposes them to the same machine conditions, so a slow
      // spell hardly shifts the ratio.
      for (auto _ : state) {
        const auto t0 = clock::now();
        renderer.draw_frame();
        const auto t1 = clock::now();
        bare_floor_frame(floor);
        const auto t2 = clock::now();
        engine_s += std::chrono::duration<double>(t1 - t0).count();
        bare_s += std::chrono::duration<double>(t2 - t1).count();
      }
      const double n = static_cast<double>(state.iterations());
      // Seconds summed over all iterations become milliseconds per frame: 0.6 s over 100
      // iterations is 6 ms. Against 0.5 s for the bare floor the ratio is 1.2.
      state.counters["engine_ms"] = engine_s / n * 1e3;
      state.counters["bare_ms"] = bare_s / n * 1e3;
      state.counters["ratio"] = bare_s > 0 ? engine_s / bare_s : 0;
      // The floor's textures belong to bare_renderer, so they go first, then the renderer, then
      // its window.
      bare_floor_close(floor);
    }
    SDL_DestroyRenderer(bare_renderer);
    SDL_DestroyWindow(bare_window);
    SDL_DestroyWindow(window);
  }
  std::error_code ec;
  // The engine is gone by now, so nothing of it still uses the folder. With an error code passed,
  // a failed removal does not throw and the measurements stand.
  fs::remove_all(root, ec);
}
BENCHMARK(BM_RenderedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
