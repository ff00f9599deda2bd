// Pictures decoded ahead of a window's first frame: which ones the first scene
// asks for, and which fetched surfaces stand in for decoding again.
#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/render/PictureFetch.h"
#include "platform/render/Renderer.h"
#include "tests/support/RenderTestContent.h"

namespace test {
namespace {

class PictureFetchTest : public testing::Test {
 protected:
  void SetUp() override {
    t_.usual_pictures();
    t_.write("scenes/first.json", R"({"objects": [
      {"name": "Shown", "components": [{"class": "Sprite", "picture": "disc.svg", "size": [2, 1]}]},
      {"name": "Later", "active": false,
       "components": [{"class": "Sprite", "picture": "red.png", "size": [1, 1]}]}]})");
  }
  test::RenderTestContent t_;
};

}  // namespace

TEST_F(PictureFetchTest, FirstFrameAsksForActiveObjectsAtTheirDrawnSize) {
  t_.start("first");
  // A 2560x1440 window draws the 1280x720 reference twice as large: 128 px a unit.
  const auto wants = eng::Renderer::first_frame_pictures(t_.engine(), 2560, 1440);
  ASSERT_EQ(wants.size(), 1u);
  EXPECT_EQ(wants[0].picture.name(), "disc.svg");
  EXPECT_EQ(wants[0].w, 256);
  EXPECT_EQ(wants[0].h, 128);
}

TEST_F(PictureFetchTest, HandsOverVectorArtAtEachSizeAskedAndBitmapsOnce) {
  eng::Resources& res = t_.engine().resources();
  const eng::Picture disc = res.picture("disc.svg"), red = res.picture("red.png"), broken = res.picture("broken.png");
  eng::PictureFetch fetch({{disc, 64, 32}, {disc, 40, 48}, {disc, 64, 32}, {red, 1, 1}, {red, 9, 9}, {broken, 4, 4}});
  EXPECT_EQ(fetch.wants().size(), 4u);  // the repeated size and the bitmap's second size are decoded once
  // Vector art only at the very sizes asked for: anything else is decoded by the caller.
  EXPECT_EQ(fetch.take(disc, 64, 48), nullptr);
  for (const auto& [w, h] : {std::pair{64, 32}, std::pair{40, 48}}) {
    SDL_Surface* s = fetch.take(disc, w, h);
    ASSERT_NE(s, nullptr) << w << "x" << h;
    EXPECT_EQ(s->w, w);
    EXPECT_EQ(s->h, h);
    SDL_FreeSurface(s);
    EXPECT_EQ(fetch.take(disc, w, h), nullptr);  // handed over once
  }
  EXPECT_TRUE(fetch.ready());
  // A bitmap is the size it is, whatever it is drawn at.
  SDL_Surface* s = fetch.take(red, 500, 500);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 8);
  SDL_FreeSurface(s);
  EXPECT_EQ(fetch.take(broken, 4, 4), nullptr);  // failed: the caller decodes and reports it
  EXPECT_EQ(fetch.take(res.picture("missing.png"), 4, 4), nullptr);
}

}  // namespace test
