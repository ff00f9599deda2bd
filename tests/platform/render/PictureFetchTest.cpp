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

namespace test {

// Pictures that are not what they seem, or that would cost more than any
// picture of the game: each is refused before the decoder sees it, with its
// reason, and leaves nothing allocated behind (the sanitizer build checks
// leaks at exit). The good ones beside them still decode.
TEST(PictureBudget, RefusesDamagedAndOversizedPictures) {
  test::RenderTestContent t;
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" )";
  const std::string rect = R"(<rect width="10" height="10" fill="#ff0000"/></svg>)";
  std::string many = svg + R"(width="10" height="10">)";
  for (int i = 0; i < 2100; ++i) many += R"(<rect width="1" height="1"/>)";
  many += "</svg>";
  std::string png_header = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  const auto big_png = png_header + std::string("\x00\x01\x00\x00\x00\x01\x00\x00", 8) + std::string(40, '\0');
  struct Case {
    const char* file;
    std::string bytes;
    std::string refusal;  // empty: it decodes
  };
  const std::vector<Case> cases = {
      {"good.svg", svg + R"(width="10" height="10">)" + rect, ""},
      {"viewbox.svg", svg + R"(viewBox="0 0 10 10">)" + rect, ""},
      {"units.svg", svg + R"(width="10px" height='5mm'>)" + rect, ""},
      {"empty.svg", "", "not SVG text"},
      {"binary.svg", std::string("\x01\xff\xfe\x00garbage\x9c", 12), "not SVG text"},
      {"png.svg", png_header + std::string(30, '\0'), "not SVG text"},
      {"html.svg", "<html><body>no picture</body></html>", "no <svg> element"},
      {"zero.svg", svg + R"(width="0" height="0">)" + rect, "width and height must be positive"},
      {"negative.svg", svg + R"(width="-10" height="-10" viewBox="0 0 -5 -5">)" + rect,
       "width and height must be positive"},
      {"nan.svg", svg + R"(width="nan" height="NaN">)" + rect, "width and height must be positive"},
      {"flat viewbox.svg", svg + R"(viewBox="0 0 10 0">)" + rect, "viewBox must have a positive size"},
      {"no size.svg", svg + ">" + rect, "has no size"},
      {"unclosed.svg", svg + R"(width="10" height="10")", "no <svg> element"},
      // Read as the rasteriser reads it: tags end at the first '>', the last
      // of a repeated attribute counts, a percentage of the root is nothing.
      {"percent.svg", svg + R"(width="100%" height="10">)" + rect, "width and height must be positive"},
      {"spaced.svg", svg + R"(width=" 10" height="10">)" + rect, "width and height must be positive"},
      {"repeated.svg", svg + R"(width="10" height="10" width="0">)" + rect, "width and height must be positive"},
      {"two roots.svg", svg + R"(width="10" height="10">)" + svg + R"(width="0" height="0">)" + rect,
       "more than one <svg> element"},
      {"root in a comment.svg", R"(<!-- > <svg width="0"> -->)" + svg + R"(width="10" height="10">)" + rect,
       "more than one <svg> element"},
      {"inside defs.svg", "<defs>" + svg + R"(width="10" height="10">)" + rect, "the first element is not <svg>"},
      {"viewbox percent.svg", svg + R"(viewBox="0 0 10% 10">)" + rect, "viewBox must have a positive size"},
      {"many.svg", many, "more than 2048 elements"},
      {"huge.svg", svg + R"(width="10" height="10">)" + std::string(2 << 20, ' ') + rect, "larger than"},
      {"text.png", "this is not a picture", "not a PNG picture"},
      {"svg.png", svg + R"(width="10" height="10">)" + rect, "not a PNG picture"},
      {"65536 wide.png", big_png, "65536x65536 pixels (at most 8192 a side)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    t.write(std::string("pictures/") + c.file, c.bytes);
    const eng::Picture p = t.engine().resources().picture(c.file);
    ASSERT_TRUE(p);
    std::string why;
    SDL_Surface* s = eng::PictureFetch::decode(p, 32, 32, &why);
    EXPECT_EQ(s == nullptr, !c.refusal.empty()) << why;
    if (!c.refusal.empty()) {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
    SDL_FreeSurface(s);
  }
}

// An SVG within the element budget whose every element covers the whole
// picture costs its elements times its pixels: at the largest raster it would
// take minutes, and two small trial rasters find that out first.
TEST(PictureBudget, RefusesAPictureTooSlowToRasterise) {
  test::RenderTestContent t;
  std::string heavy = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
  for (int i = 0; i < 2000; ++i) heavy += R"(<path d="M0 0L100 0L100 100L0 100Z" fill="#ff0000"/>)";
  heavy += "</svg>";
  t.write("pictures/heavy.svg", heavy);
  const eng::Picture p = t.engine().resources().picture("heavy.svg");
  std::string why;
  SDL_Surface* small = eng::PictureFetch::decode(p, 24, 24, &why);
  EXPECT_NE(small, nullptr) << why;  // a few pixels of it are cheap
  SDL_FreeSurface(small);
  EXPECT_EQ(eng::PictureFetch::decode(p, 4096, 4096, &why), nullptr);
  EXPECT_NE(why.find("would take about"), std::string::npos) << why;
}

}  // namespace test
