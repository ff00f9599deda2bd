// A frame drawn into the game's window with SDL's software renderer, whose
// plain copies the renderer writes into the window itself, shows exactly the
// picture a screenshot of the same moment shows, drawn all through SDL.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <string>

#include "app/Autoplay.h"
#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/services/Services.h"
#include "platform/services/sim/SimulatedServices.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

// Pixels whose colour differs between the window and the picture in `png`.
int differing_pixels(SDL_Window* window, const std::filesystem::path& png) {
  SDL_Surface* shot_raw = IMG_Load(png.c_str());
  SDL_Surface* window_surface = SDL_GetWindowSurface(window);
  if (!shot_raw || !window_surface) return -1;
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(shot_raw, SDL_PIXELFORMAT_RGB888, 0);
  SDL_Surface* seen = SDL_ConvertSurfaceFormat(window_surface, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(shot_raw);
  int differ = shot && seen && shot->w == seen->w && shot->h == seen->h ? 0 : -1;
  for (int y = 0; differ >= 0 && y < shot->h; ++y)
    for (int x = 0; x < shot->w; ++x) {
      const Uint32 a = static_cast<const Uint32*>(shot->pixels)[y * (shot->pitch / 4) + x];
      const Uint32 b = static_cast<const Uint32*>(seen->pixels)[y * (seen->pitch / 4) + x];
      differ += (a & 0xffffffu) != (b & 0xffffffu);
    }
  if (shot) SDL_FreeSurface(shot);
  if (seen) SDL_FreeSurface(seen);
  return differ;
}

}  // namespace

TEST(WindowFrame, ShowsTheScreenshotsPixelsThroughTheRideAndTheHomeScreen) {
  TempContent dir;
  eng::EngineConfig config;
  config.content_dir = KC_SOURCE_CONTENT_DIR;
  config.data_dir = dir.data();
  config.seed = 1;
  eng::Engine engine(config, eng::platform_parts());
  register_game_classes(engine.registry());
  SDL_Window* window = eng::Renderer::make_offscreen_window(1280, 720);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  eng::set_services(engine, eng::make_simulated_services(engine));
  {
    eng::Renderer renderer(engine, window);
    ASSERT_TRUE(renderer.ok());
    struct Moment {
      const char* scene;
      int frame;  // of autoplay in that scene
    };
    // The ride's start, riding (objects come and go, the rider jumps) and the home screen.
    for (const Moment m : {Moment{"1", 1}, Moment{"1", 200}, Moment{"1", 700}, Moment{"Homepage", 90}}) {
      ASSERT_EQ(engine.start(m.scene), "");
      Autoplay bot;
      for (int i = 0; i < m.frame; ++i) {
        bot.before_frame(engine);
        step_frames(engine);
        renderer.draw_frame();
      }
      const auto png = dir.data() / (std::string(m.scene) + ".png");
      ASSERT_TRUE(renderer.save_png(png));
      EXPECT_EQ(differing_pixels(window, png), 0) << m.scene << " at frame " << m.frame;
    }
  }
  SDL_DestroyWindow(window);
}

}  // namespace test
