// Texts as pixels: digit strings drawn from the font's glyph stamps come out
// exactly as SDL_ttf draws them, and a text drawn into the raster's reused
// buffers shows nothing of the text before it.
#include <SDL.h>
#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/GlyphStamps.h"
#include "platform/render/TextRaster.h"

namespace test {
namespace {

const std::string font_file = std::string(KC_SOURCE_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf";

// SDL_ttf's own pixels of `text`, rows packed.
eng::TextPixels drawn_by_ttf(TTF_Font* font, const std::string& text, SDL_Color c) {
  eng::TextPixels out;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), c);
  if (!s) return out;
  out.reset(s->w, s->h);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    std::copy(row, row + s->w, out.row(y));
  }
  SDL_FreeSurface(s);
  return out;
}

bool same(const eng::TextPixels& a, const eng::TextPixels& b) { return a.w == b.w && a.h == b.h && a.px == b.px; }

class TtfSession : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void TearDown() override {
    for (TTF_Font* f : fonts_) TTF_CloseFont(f);
    TTF_Quit();
  }
  TTF_Font* open(int px, int outline) {
    TTF_Font* f = TTF_OpenFont(font_file.c_str(), px);
    if (!f) return nullptr;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontOutline(f, outline);
    fonts_.push_back(f);
    return f;
  }
  std::vector<TTF_Font*> fonts_;
};

}  // namespace

TEST_F(TtfSession, DigitStringsFromStampsAreSdlTtfsOwnPixels) {
  // Sizes whose advances fall on whole pixels and between them, with and
  // without an outline; numbers of every length, repeated digits, and the
  // longest string the check vouches for.
  struct Size {
    int px, outline;
  };
  const Size sizes[] = {{11, 0}, {24, 0}, {27, 2}, {32, 3}, {47, 0}, {64, 4}};
  std::vector<std::string> texts = {"0",
                                    "1",
                                    "7",
                                    "10",
                                    "11",
                                    "111",
                                    "404",
                                    "1234567890",
                                    "9876543210",
                                    "0000000000000000000",
                                    std::string(eng::GlyphStamps::every_pair().size(), '8')};
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) texts.push_back(std::to_string(rng() % 100000000u));
  const SDL_Color colour{212, 41, 96, 255};
  for (const Size& s : sizes) {
    TTF_Font* font = open(s.px, s.outline);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    eng::GlyphStamps stamps;
    for (const std::string& t : texts) {
      ASSERT_TRUE(stamps.covers(font, s.outline, t)) << s.px << "/" << s.outline << " " << t;
      eng::TextPixels mine;
      stamps.draw(font, t, {colour.r, colour.g, colour.b, 255}, mine);
      EXPECT_TRUE(same(mine, drawn_by_ttf(font, t, colour))) << s.px << "px outline " << s.outline << ": " << t;
    }
  }
}

TEST_F(TtfSession, StampsTakeOnlyDigitStringsTheCheckVouchesFor) {
  TTF_Font* font = open(30, 0);
  ASSERT_NE(font, nullptr) << TTF_GetError();
  eng::GlyphStamps stamps;
  const std::string longest(eng::GlyphStamps::every_pair().size(), '5');
  EXPECT_TRUE(stamps.covers(font, 0, longest));
  for (const std::string& t :
       {std::string(""), std::string("-5"), std::string("12 m"), std::string("1.5"), std::string("x"), longest + "5"})
    EXPECT_FALSE(stamps.covers(font, 0, t)) << "\"" << t << "\"";
  // The check's string has each pair of digits once.
  const std::string& pairs = eng::GlyphStamps::every_pair();
  for (char a = '0'; a <= '9'; ++a)
    for (char b = '0'; b <= '9'; ++b) {
      const std::string pair{a, b};
      const std::size_t at = pairs.find(pair);
      ASSERT_NE(at, std::string::npos) << pair;
      EXPECT_EQ(pairs.find(pair, at + 1), std::string::npos) << pair;
    }
}

// The raster keeps its buffers from one text to the next: whatever came
// before, a text's pixels are those a fresh raster gives it.
TEST(TextRaster, ATextInReusedBuffersIsWhatAFreshRasterDraws) {
  struct Case {
    const char* before;
    const char* text;
    int px, outline, align;
  };
  const Case cases[] = {
      {"88888", "1", 30, 2, 1},          // a counter losing digits, outlined
      {"1", "88888", 30, 2, 1},          // and gaining them
      {"12\n345\n6", "7", 24, 0, 0},     // fewer lines than before
      {"7", "Rs. : 12\n300", 24, 3, 2},  // SDL_ttf's lines after stamped ones
      {"Game Over", "2048", 40, 2, 1},   // stamps after SDL_ttf's
      {"250", "250", 40, 0, 1},          // the same text again
  };
  for (const Case& c : cases) {
    eng::Log log;
    eng::TextRaster reused(KC_SOURCE_CONTENT_DIR, log), fresh(KC_SOURCE_CONTENT_DIR, log);
    const eng::Color white{255, 255, 255, 255}, dark{43, 33, 64, 255};
    ASSERT_NE(reused.render(c.before, c.px + 6, dark, c.outline + 1, white, 2), nullptr);
    ASSERT_NE(reused.render(c.before, c.px, white, c.outline, dark, c.align), nullptr);
    const eng::TextPixels* got = reused.render(c.text, c.px, white, c.outline, dark, c.align);
    const eng::TextPixels* want = fresh.render(c.text, c.px, white, c.outline, dark, c.align);
    ASSERT_NE(got, nullptr) << c.text;
    ASSERT_NE(want, nullptr) << c.text;
    EXPECT_TRUE(same(*got, *want)) << c.before << " then " << c.text;
  }
}

// Loading a font's glyphs ahead changes no pixel of the texts drawn after.
TEST(TextRaster, AWarmedRasterDrawsEveryTextAsAColdOne) {
  struct Case {
    const char* text;
    int px, outline;
  };
  const Case cases[] = {
      {"Wowooo!\nYou Completed\n300M", 36, 2},  // lines of SDL_ttf's
      {"1250", 30, 2},                          // stamped digits
      {"Rs. : 0", 24, 0},                       // no outline
      {"Paused", 60, 4},
  };
  for (const Case& c : cases) {
    eng::Log log;
    eng::TextRaster warmed(KC_SOURCE_CONTENT_DIR, log), cold(KC_SOURCE_CONTENT_DIR, log);
    const eng::Color white{255, 255, 255, 255}, dark{43, 33, 64, 255};
    warmed.warm(c.px, c.outline);
    warmed.warm(c.px, c.outline);  // once is enough; again changes nothing
    const eng::TextPixels* got = warmed.render(c.text, c.px, white, c.outline, dark, 1);
    const eng::TextPixels* want = cold.render(c.text, c.px, white, c.outline, dark, 1);
    ASSERT_NE(got, nullptr) << c.text;
    ASSERT_NE(want, nullptr) << c.text;
    EXPECT_TRUE(same(*got, *want)) << c.text;
  }
}

}  // namespace test
