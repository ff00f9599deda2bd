// A throwaway content folder for render and audio tests: scene files, small
// generated pictures and sounds, and an engine over it.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"

namespace test {

class RenderTestContent {
 public:
  RenderTestContent() {
    // Headless: no display, no sound card.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root_ =
        std::filesystem::path(testing::TempDir()) / ("kc-render-" + std::string(info->test_suite_name()) + "-" +
                                                     info->name() + "-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::remove_all(root_);
    for (const char* d : {"content/scenes", "content/pictures", "content/sounds", "data"})
      std::filesystem::create_directories(root_ / d);
  }
  ~RenderTestContent() {
    engine_.reset();
    // Closes whatever SDL subsystems the test started, so nothing is left behind.
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::filesystem::path content() const { return root_ / "content"; }
  std::filesystem::path file(const std::string& name) const { return root_ / name; }

  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(content() / relative, std::ios::binary) << text;
  }
  // A solid-colour PNG under pictures/.
  void png(const std::string& name, int w, int h, SDL_Color c) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    IMG_SavePNG(s, (content() / "pictures" / name).c_str());
    SDL_FreeSurface(s);
  }

  // The usual test pictures: red.png and blue.png (8x8), a cyan square as
  // vector art (disc.svg), and broken.png, which is not a picture.
  void usual_pictures() const {
    png("red.png", 8, 8, {255, 0, 0, 255});
    png("blue.png", 8, 8, {0, 0, 255, 255});
    write("pictures/broken.png", "this is not a picture");
    write("pictures/disc.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                               R"(<rect width="10" height="10" fill="#00ffff"/></svg>)");
  }

  eng::Engine& engine() {
    if (!engine_)
      engine_ =
          std::make_unique<eng::Engine>(eng::EngineConfig{content(), root_ / "data", 7, false}, eng::platform_parts());
    return *engine_;
  }
  // Starts the scene; fails the test when it is refused.
  void start(const std::string& scene) { ASSERT_EQ(engine().start(scene), ""); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace test
