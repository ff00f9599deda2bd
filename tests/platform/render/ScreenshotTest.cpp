// Screenshots of a small scene: world sprites (plain, tiled, vector, broken),
// overlay panels (rounded, cropped by fill, disabled), a text label and a
// provider overlay, checked at known pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Overlay.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/NoticeLine.h"
#include "tests/support/RenderTestContent.h"
#include "tests/support/Harness.h"

namespace test {
namespace {

// Renders a small scene through eng::Renderer into an offscreen 1280x720 window and checks the
// result. The fixture writes and starts the scene and builds the renderer; a test then saves a
// frame as PNG and reads pixels back through Shot, or looks straight at a label's cached texture.
// Expected world positions follow from 64 pixels a unit, with the origin at (640, 360) and y
// upwards, while overlay positions are in pixels with y downwards.
struct Rgb {
  int r, g, b;
};

class Shot {
 public:
  // The format IMG_Load returns depends on the file, so the picture is converted to one fixed
  // layout that at() can index. The conversion makes a new surface, which is why the loaded one is
  // freed here. A file that does not load leaves surface_ null and ok() false.
  explicit Shot(const std::filesystem::path& file) {
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
    }
  }
  ~Shot() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  bool ok() const { return surface_ && surface_->w == 1280 && surface_->h == 720; }
  // RGBA32 is red, green, blue, alpha in byte order on any machine, hence p[0] to p[2]. Rows are
  // pitch bytes apart, which may be more than w * 4. The caller must have a loaded surface and a
  // point inside it.
  Rgb at(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // Pixels of the rectangle brighter than 200 in every channel.
  int white_in(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb c = at(x, y);
        n += c.r > 200 && c.g > 200 && c.b > 200;
      }
    return n;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// A provider screen: a white bar at the top centre.
class Bar : public eng::Overlay {
 public:
  bool showing() const override { return true; }
  bool modal() const override { return false; }
  void draw(eng::Canvas& c) const override {
    c.fill({600, 10, 80, 20}, {255, 255, 255, 255});
    c.text("AD", {640, 50}, 24, {255, 255, 255, 255});
  }
};

class Screenshot : public testing::Test {
 protected:
  void SetUp() override {
    t_.usual_pictures();
    t_.write("scenes/shot.json", R"({"objects": [
      {"name": "Red", "position": [0, 0],
       "components": [{"class": "Sprite", "picture": "red.png", "size": [2, 2]}]},
      {"name": "Broken", "position": [0, 0],
       "components": [{"class": "Sprite", "picture": "broken.png", "size": [1, 1], "layer": 5}]},
      {"name": "Tiles", "position": [-10, 4],
       "components": [{"class": "Sprite", "picture": "blue.png", "size": [1, 1], "pivot": [0, 0.5],
                       "tile_period": 2, "tile_width": 20}]},
      {"name": "Disc", "position": [6, -3],
       "components": [{"class": "Sprite", "picture": "disc.svg", "size": [1, 1]}]},
      {"name": "Panel", "components": [{"class": "Image", "color": "#00ff00", "corner_radius": 16,
                                        "anchor": [0, 1], "pivot": [0, 1], "position": [20, -20],
                                        "size": [200, 100]}]},
      {"name": "Bar", "components": [{"class": "Image", "color": "#ffff00", "fill": 0.5,
                                      "anchor": [1, 0], "pivot": [1, 0], "position": [-20, 20],
                                      "size": [200, 100]}]},
      {"name": "Off", "components": [{"class": "Image", "color": "#ff00ff", "enabled": false, "size": [50, 50]}]},
      {"name": "Title", "components": [{"class": "TextLabel", "text": "HI", "font_size": 64,
                                        "position": [0, -160], "size": [400, 100]}]}]})");
    t_.start("shot");
    window_ = eng::Renderer::make_offscreen_window(1280, 720);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    renderer_ = std::make_unique<eng::Renderer>(t_.engine(), window_);
    ASSERT_TRUE(renderer_->ok());
  }
  // Runs even when an ASSERT in SetUp stopped it early, so the window may be null. The renderer
  // goes before the window it draws to, and both go before t_, whose destructor calls SDL_Quit.
  void TearDown() override {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
  }

  test::RenderTestContent t_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<eng::Renderer> renderer_;
};

}  // namespace

TEST_F(Screenshot, DrawsWorldOverlayAndProviderScreens) {
  Bar bar;
  t_.engine().add_overlay(&bar);
  test::step_frames(t_.engine());
  const auto file = t_.file("shot.png");
  ASSERT_TRUE(renderer_->save_png(file));
  // The overlay is on this test's stack and the engine lives on in t_, so the pointer is taken
  // back before the scope ends.
  t_.engine().remove_overlay(&bar);
  Shot shot(file);
  ASSERT_TRUE(shot.ok());

  // The 2x2 red sprite covers x 576 to 704, so 580 is inside and 570 outside. Tiles 64 wide start
  // at x 0 and repeat every 128, the tenth covering 1152 to 1216. The panel's box is x 20 to 220
  // and y 600 to 700, so (21, 601) lies in the corner that its radius of 16 cuts away. The bar
  // runs from x 1060 to 1260 and, half filled, stops at 1160.
  struct Case {
    const char* what;
    int x, y;
    Rgb expected;
  } const cases[] = {
      {"sprite centre (disabled image above it draws nothing)", 640, 360, {255, 0, 0}},
      {"inside the sprite's edge", 580, 300, {255, 0, 0}},
      {"just outside the sprite", 570, 360, {0, 0, 0}},
      {"first tile", 32, 104, {0, 0, 255}},
      {"gap between tiles", 96, 104, {0, 0, 0}},
      {"last tile", 1184, 104, {0, 0, 255}},
      {"vector sprite", 1024, 552, {0, 255, 255}},
      {"panel", 120, 650, {0, 255, 0}},
      {"panel's rounded corner", 21, 601, {0, 0, 0}},
      {"filled half of the bar", 1100, 70, {255, 255, 0}},
      {"cropped half of the bar", 1220, 70, {0, 0, 0}},
      {"provider overlay", 640, 20, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    const Rgb got = shot.at(c.x, c.y);
    EXPECT_NEAR(got.r, c.expected.r, 8) << c.what;
    EXPECT_NEAR(got.g, c.expected.g, 8) << c.what;
    EXPECT_NEAR(got.b, c.expected.b, 8) << c.what;
  }
  // The label "HI" at (640, 200) and the overlay's "AD" at (640, 50).
  EXPECT_GT(shot.white_in(560, 160, 720, 240), 300);
  EXPECT_EQ(shot.white_in(0, 160, 400, 240), 0);
  EXPECT_GT(shot.white_in(600, 38, 680, 62), 30);
}

TEST_F(Screenshot, NoticeLineIsDrawnOverTheGameAlongTheBottom) {
  eng::NoticeLine notice;
  t_.engine().add_overlay(&notice);
  notice.show("PROGRESS IS NOT BEING SAVED");
  test::step_frames(t_.engine());
  const auto file = t_.file("notice.png");
  ASSERT_TRUE(renderer_->save_png(file));
  t_.engine().remove_overlay(&notice);
  Shot shot(file);
  ASSERT_TRUE(shot.ok());
  // The green panel at the bottom left is under the strip's dark glass...
  const Rgb panel = shot.at(120, 690);
  EXPECT_LT(panel.g, 60);
  EXPECT_LT(panel.r, 40);
  // ...its part above the strip is not.
  EXPECT_GT(shot.at(120, 620).g, 240);
  // The text, light yellow, across the strip's middle, and nothing of it above.
  int text = 0;
  for (int y = 640; y < 692; ++y)
    for (int x = 300; x < 980; ++x) {
      const Rgb c = shot.at(x, y);
      text += c.r > 200 && c.g > 190 && c.b < 190;
    }
  EXPECT_GT(text, 400);
  EXPECT_EQ(shot.white_in(300, 560, 980, 630), 0);
}

TEST_F(Screenshot, BrokenPictureIsReportedOnceAndDrawnAsNothing) {
  ASSERT_TRUE(renderer_->save_png(t_.file("a.png")));
  ASSERT_TRUE(renderer_->save_png(t_.file("b.png")));
  renderer_->on_device_reset();
  ASSERT_TRUE(renderer_->save_png(t_.file("c.png")));
  int lines = 0;
  for (const auto& l : t_.engine().log().all()) lines += l.text.find("broken.png") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(Shot(t_.file("c.png")).at(640, 360).r, 255);  // the red sprite under it still shows
}

TEST_F(Screenshot, TextTextureIsRebuiltOnlyWhenTheTextChanges) {
  auto* label = t_.engine().scene()->find("Title")->get<eng::TextLabel>();
  auto texture = [&] {
    const auto* c = dynamic_cast<const eng::CachedTexture*>(label->cache.get());
    return c ? c->texture : nullptr;
  };
  // Unlike texture(), this casts without a check, so the cache must already hold a CachedTexture.
  auto width = [&] { return static_cast<const eng::CachedTexture*>(label->cache.get())->w; };
  renderer_->draw_frame();
  SDL_Texture* first = texture();
  ASSERT_NE(first, nullptr);
  const int narrow = width();
  renderer_->draw_frame();
  EXPECT_EQ(texture(), first);
  label->set_text("HELLO THERE");
  renderer_->draw_frame();
  // Widths are compared, not pointers: a new texture could be given the address of a freed one.
  EXPECT_GT(width(), narrow);
  // After a device reset the texture is made again.
  renderer_->on_device_reset();
  renderer_->draw_frame();
  EXPECT_NE(texture(), nullptr);
}

// Texts a label expects are drawn when the scene is readied: changing to one
// of them picks its texture (the same one each time it comes back) and copies
// it into the label's string without new room.
TEST_F(Screenshot, ExpectedTextsAreDrawnAheadAndKeepTheirTextures) {
  auto* label = t_.engine().scene()->find("Title")->get<eng::TextLabel>();
  label->expect_texts({"HELLO THERE", "Wowooo!\nYou Completed\n300M"});
  const char* room = label->text.data();
  renderer_->draw_frame();
  auto shows = [&](const char* text) {
    label->set_text(text);
    renderer_->draw_frame();
    const auto* c = static_cast<const eng::CachedTexture*>(label->cache.get());
    EXPECT_EQ(label->text.data(), room) << text;
    return c->texture;
  };
  SDL_Texture* hello = shows("HELLO THERE");
  SDL_Texture* wow = shows("Wowooo!\nYou Completed\n300M");
  EXPECT_NE(hello, nullptr);
  EXPECT_NE(hello, wow);
  EXPECT_EQ(shows("HELLO THERE"), hello);
  EXPECT_EQ(shows("Wowooo!\nYou Completed\n300M"), wow);
}

// The largest sprite a scene may have (a kilometre each way), mostly off the
// screen: drawn as the part the screen shows, its edge where it belongs,
// without a buffer the size of the whole sprite (sixteen gigabytes).
TEST(ScreenshotOfAHugeSprite, ShowsItsEdgeWhereItBelongs) {
  test::RenderTestContent t;
  t.usual_pictures();
  // Its right edge at x = 1 m, 64 pixels right of the centre; a tint makes
  // the software renderer scale through its buffer.
  t.write("scenes/huge.json", R"({"objects": [{"name": "Wall", "position": [-499, 0],
    "components": [{"class": "Sprite", "picture": "red.png", "size": [1000, 1000], "color": "#ff8080"}]}]})");
  t.start("huge");
  SDL_Window* window = eng::Renderer::make_offscreen_window(1280, 720);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    eng::Renderer renderer(t.engine(), window);
    ASSERT_TRUE(renderer.ok());
    ASSERT_TRUE(renderer.save_png(t.file("huge.png")));
  }
  SDL_DestroyWindow(window);
  Shot shot(t.file("huge.png"));
  ASSERT_TRUE(shot.ok());
  for (const auto& [x, red] :
       {std::pair{10, true}, std::pair{700, true}, std::pair{708, false}, std::pair{1270, false}}) {
    const Rgb c = shot.at(x, 360);
    EXPECT_EQ(c.r > 200, red) << x;
    EXPECT_LT(c.g, 10) << x;
  }
  EXPECT_GT(shot.at(640, 5).r, 200);
  EXPECT_GT(shot.at(640, 715).r, 200);
}

}  // namespace test
