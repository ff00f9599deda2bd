// The gallery: every screen renders headless to a picture that is not blank.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run/PowerUp.h"
#include "tests/support/TempContent.h"

namespace fs = std::filesystem;

namespace test {
namespace {

// Distinct colours on a coarse grid of the picture.
std::size_t colours(const fs::path& png) {
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return 0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  std::set<Uint32> seen;
  for (int y = 0; y < s->h; y += 24)
    for (int x = 0; x < s->w; x += 24) seen.insert(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]);
  SDL_FreeSurface(s);
  return seen.size();
}

}  // namespace

TEST(Gallery, EveryScreenRenders) {
  test::TempContent dir;
  const fs::path out = dir.data() / "gallery";
  const std::string cmd = std::string("bash ") + KC_SOURCE_CONTENT_DIR + "/../tools/screenshots.sh " + KC_GAME_BINARY +
                          " " + out.string() + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::string> names = {"loading", "home",     "shop",        "shop_bought", "help",     "slideshow",
                                    "crash",   "continue", "video_offer", "advert",      "game_over"};
  // The ride with each power-up of the table.
  for (const PowerUp& p : power_ups) names.push_back("ride_" + std::string(p.template_name));
  for (const std::string& name : names) {
    const fs::path png = out / (name + ".png");
    ASSERT_TRUE(fs::exists(png)) << name;
    EXPECT_GT(colours(png), 20u) << name << " looks blank";
  }
}

}  // namespace test
