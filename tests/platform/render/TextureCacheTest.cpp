// The renderer's picture textures: vector art rasterised at exactly each size
// it is drawn at (so it is copied without scaling), bitmaps once.
#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"
#include "tests/support/RenderTestContent.h"

namespace test {
namespace {

class TextureCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    t_.usual_pictures();
    window_ = eng::Renderer::make_offscreen_window(64, 64);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    device_->renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(device_->renderer, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    cache_.reset();
    if (device_->renderer) SDL_DestroyRenderer(std::exchange(device_->renderer, nullptr));
    if (window_) SDL_DestroyWindow(window_);
  }
  eng::TextureCache& cache() {
    if (!cache_) cache_ = std::make_unique<eng::TextureCache>(device_, t_.content(), log_);
    return *cache_;
  }

  test::RenderTestContent t_;
  eng::Log log_;
  std::shared_ptr<eng::RenderDevice> device_ = std::make_shared<eng::RenderDevice>();
  SDL_Window* window_ = nullptr;
  std::unique_ptr<eng::TextureCache> cache_;
};

// The window's pixels after drawing what a text texture shows (its corner of
// `t.w` x `t.h`) over black.
std::vector<Uint32> shown(SDL_Renderer* r, const eng::CachedTexture& t) {
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  const SDL_Rect used{0, 0, t.w, t.h};
  SDL_RenderCopy(r, t.texture, &used, &used);
  std::vector<Uint32> px(64 * 64);
  SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 64 * 4);
  return px;
}

}  // namespace

TEST_F(TextureCacheTest, VectorArtGetsARasterOfExactlyEachSizeItIsDrawnAt) {
  const eng::Picture disc = t_.engine().resources().picture("disc.svg");
  struct Case {
    float w, h;
    int raster_w, raster_h;
  };
  // Fractions round up to whole pixels; a size that does not keep the
  // picture's proportions is still rasterised at exactly that size.
  const Case cases[] = {{64, 32, 64, 32}, {40, 40, 40, 40}, {825.6f, 256, 826, 256}, {12, 90, 12, 90}};
  std::set<const eng::CachedTexture*> made;
  for (const Case& c : cases) {
    const eng::CachedTexture* t = cache().picture(disc, c.w, c.h);
    ASSERT_NE(t, nullptr) << c.w << "x" << c.h;
    EXPECT_EQ(t->w, c.raster_w) << c.w << "x" << c.h;
    EXPECT_EQ(t->h, c.raster_h) << c.w << "x" << c.h;
    EXPECT_TRUE(cache().has(disc, c.w, c.h));
    made.insert(t);
  }
  EXPECT_EQ(made.size(), std::size(cases));
  // Drawn again at a size it has: the same texture, nothing decoded.
  EXPECT_EQ(cache().picture(disc, 64, 32), cache().picture(disc, 63.5f, 31.2f));
  EXPECT_FALSE(cache().has(disc, 65, 32));
}

TEST_F(TextureCacheTest, ABitmapIsDecodedOnceWhateverItIsDrawnAt) {
  const eng::Picture red = t_.engine().resources().picture("red.png");
  const eng::CachedTexture* a = cache().picture(red, 100, 50);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->w, 8);
  EXPECT_EQ(cache().picture(red, 3, 3), a);
  EXPECT_TRUE(cache().has(red, 500, 500));
}

TEST_F(TextureCacheTest, APictureDrawnAtManySizesKeepsAFewRastersAndScalesTheNearest) {
  const eng::Picture disc = t_.engine().resources().picture("disc.svg");
  std::set<const eng::CachedTexture*> made;
  for (int px = 20; px < 40; ++px) made.insert(cache().picture(disc, static_cast<float>(px), static_cast<float>(px)));
  EXPECT_LT(made.size(), 20u);
  const int kept = static_cast<int>(made.size());
  // Past the limit: the smallest raster at least as large, else the largest.
  const eng::CachedTexture* small = cache().picture(disc, 10, 10);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->w, 20);
  const eng::CachedTexture* large = cache().picture(disc, 90, 90);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->w, 20 + kept - 1);
}

// The software renderer remakes a texture's blit mapping whenever a copy turns
// the colour tint on or off, so vector art drawn both ways keeps a raster for
// each; a bitmap keeps its one texture.
TEST_F(TextureCacheTest, VectorArtDrawnTintedAndUntintedKeepsARasterForEach) {
  const eng::Picture disc = t_.engine().resources().picture("disc.svg");
  const eng::CachedTexture* plain = cache().picture(disc, 40, 40);
  EXPECT_FALSE(cache().has(disc, 40, 40, true));
  const eng::CachedTexture* tinted = cache().picture(disc, 40, 40, true);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(tinted, nullptr);
  EXPECT_NE(plain, tinted);
  EXPECT_EQ(tinted->w, 40);
  EXPECT_TRUE(cache().has(disc, 40, 40, true));
  EXPECT_EQ(cache().picture(disc, 40, 40), plain);
  EXPECT_EQ(cache().picture(disc, 39.5f, 40, true), tinted);

  const eng::Picture red = t_.engine().resources().picture("red.png");
  EXPECT_EQ(cache().picture(red, 8, 8, true), cache().picture(red, 8, 8));
  EXPECT_FALSE(eng::PictureFetch::tints({255, 255, 255, 10}));
  EXPECT_TRUE(eng::PictureFetch::tints({255, 210, 63, 255}));
}

// Through a GL driver, which scales and tints for free, vector art keeps one
// raster: the largest size it is drawn at, grown (and replaced) when it is
// drawn larger one way or both, of every tint. The renderer device says which
// kind it is; the cache's bookkeeping is the same on any renderer.
TEST_F(TextureCacheTest, WithAGlDriverVectorArtKeepsOneRasterTheLargestItIsDrawnAt) {
  device_->scales_free = true;
  const eng::Picture disc = t_.engine().resources().picture("disc.svg");
  struct Step {
    float w, h;
    bool tinted;
    int raster_w, raster_h;  // the raster drawn from after this draw
  };
  const Step steps[] = {
      {40, 40, false, 40, 40},  // the first size
      {20, 30, true, 40, 40},   // smaller and tinted: scaled down from it
      {64, 32, false, 64, 40},  // wider only: one raster covering both
      {50, 90, true, 64, 90},   // taller: grown again
      {64, 90, false, 64, 90},  // exactly the raster
  };
  for (const Step& s : steps) {
    const eng::CachedTexture* t = cache().picture(disc, s.w, s.h, s.tinted);
    ASSERT_NE(t, nullptr) << s.w << "x" << s.h;
    EXPECT_EQ(t->w, s.raster_w) << s.w << "x" << s.h;
    EXPECT_EQ(t->h, s.raster_h) << s.w << "x" << s.h;
    EXPECT_TRUE(cache().has(disc, s.w, s.h, !s.tinted));
  }
  EXPECT_EQ(cache().picture(disc, 10, 10), cache().picture(disc, 64, 90, true));
  EXPECT_FALSE(cache().has(disc, 65, 90));
  // A bitmap keeps its one texture as everywhere.
  const eng::Picture red = t_.engine().resources().picture("red.png");
  EXPECT_EQ(cache().picture(red, 100, 50)->w, 8);
}

// A picture with no transparent pixel is known to be opaque, so that drawn at
// full alpha it is copied without blending.
TEST_F(TextureCacheTest, PicturesWithoutTransparentPixelsAreOpaque) {
  t_.png("faint.png", 4, 4, {255, 0, 0, 128});
  struct Case {
    const char* file;
    bool opaque;
  };
  const Case cases[] = {{"red.png", true}, {"faint.png", false}, {"disc.svg", true}};
  for (const Case& c : cases) {
    const eng::CachedTexture* t = cache().picture(t_.engine().resources().picture(c.file), 8, 8);
    ASSERT_NE(t, nullptr) << c.file;
    EXPECT_EQ(t->opaque, c.opaque) << c.file;
  }
}

// A changing counter is copied into the texture it has while it fits (room
// for a few more glyphs), and shows only itself: nothing of a longer text
// before it, the same pixels a texture made for it alone shows.
TEST_F(TextureCacheTest, ACounterKeepsItsTextureAndShowsOnlyItsOwnText) {
  std::unique_ptr<eng::BackendCache> counter;
  const eng::Color white{255, 255, 255, 255}, dark{43, 33, 64, 255};
  struct Step {
    const char* text;
    bool same_texture;  // as the step before
  };
  const Step steps[] = {{"88888", false},  {"1", true}, {"42", true},
                        {"1000000", true}, {"7", true}, {"12345678901234567890", false},
                        {"Go!", true}};
  SDL_Texture* before = nullptr;
  std::uint32_t version = 0;
  for (const Step& s : steps) {
    const eng::CachedTexture* t = cache().text(counter, ++version, s.text, 12, white, 1, dark, 1, 1);
    ASSERT_NE(t, nullptr) << s.text;
    if (s.same_texture) {
      EXPECT_EQ(t->texture, before) << s.text;
    }
    before = t->texture;
    const std::vector<Uint32> got = shown(device_->renderer, *t);
    std::unique_ptr<eng::BackendCache> alone;
    eng::TextureCache other(device_, t_.content(), log_);
    const eng::CachedTexture* a = other.text(alone, 1, s.text, 12, white, 1, dark, 1, 1);
    ASSERT_NE(a, nullptr) << s.text;
    EXPECT_EQ(t->w, a->w) << s.text;
    EXPECT_EQ(t->h, a->h) << s.text;
    EXPECT_TRUE(got == shown(device_->renderer, *a)) << s.text;
  }
}

// A label's texture made before it has a text takes its first text while it
// fits (a text larger than the room gets a texture of its own), and shows
// what a texture made for that text alone shows.
TEST_F(TextureCacheTest, AReservedTextTextureTakesTheFirstTextThatFits) {
  const eng::Color white{255, 255, 255, 255}, dark{43, 33, 64, 255};
  struct Case {
    const char* text;
    float room_w, room_h;
    bool same_texture;
  };
  const Case cases[] = {
      {"Go!", 60, 30, true},
      {"Wow\n42M", 60, 60, true},
      {"Far too long a text for its box", 20, 10, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<eng::BackendCache> slot;
    const eng::CachedTexture* reserved = cache().reserve_text(slot, c.room_w, c.room_h);
    ASSERT_NE(reserved, nullptr) << c.text;
    SDL_Texture* room = reserved->texture;
    EXPECT_EQ(cache().reserve_text(slot, c.room_w, c.room_h), nullptr) << c.text;  // the slot has one
    const eng::CachedTexture* t = cache().text(slot, 1, c.text, 12, white, 1, dark, 1, 1);
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->texture == room, c.same_texture) << c.text;
    std::unique_ptr<eng::BackendCache> alone;
    eng::TextureCache other(device_, t_.content(), log_);
    const eng::CachedTexture* a = other.text(alone, 1, c.text, 12, white, 1, dark, 1, 1);
    ASSERT_NE(a, nullptr) << c.text;
    EXPECT_EQ(t->w, a->w) << c.text;
    EXPECT_EQ(t->h, a->h) << c.text;
    EXPECT_TRUE(shown(device_->renderer, *t) == shown(device_->renderer, *a)) << c.text;
  }
}

}  // namespace test
