// The content checker: quiet on the shipped content, and one finding naming
// file, object and field for each kind of content mistake.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/ContentChecker.h"
#include "tests/support/TempContent.h"

namespace fs = std::filesystem;

namespace test {
namespace {

// Binary mode keeps the bytes unchanged, which the PNG, font and WAV cases need. A file that
// cannot be opened gives an empty string, not an error.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Matches by substring, so a case need quote only the telling part of a finding. With no findings
// the answer is false, whatever the part.
bool any_contains(const std::vector<std::string>& findings, const std::string& part) {
  for (const auto& f : findings)
    if (f.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(ContentChecker, ShippedContentHasNoFindings) {
  const auto findings = check_content(KC_SOURCE_CONTENT_DIR);
  // Each finding becomes a failure of its own, so a failed run prints them all, not just a count.
  for (const auto& f : findings) ADD_FAILURE() << f;
}

// Each case copies the real content and breaks one thing in a scene, the ride's
// unless the case names another.
TEST(ContentChecker, ReportsBrokenContent) {
  struct Case {
    const char* what;
    std::string from, to;  // a regex on the scene's text and its replacement
    const char* finding;
    // The default serves the cases that stop after four initializers; a fifth one names another
    // scene.
    const char* scene = "1.json";
  };
  // The x delimiter is needed where a pattern holds a parenthesis followed by a quote, which would
  // end a plain raw string. $1 puts back the text captured between two names, so the layout of the
  // scene stays as it was and only the name changes.
  const Case cases[] = {
      {"removed sound", R"x("name":\s*"jump",(\s*)"clip")x", R"x("name": "jmup",$1"clip")x",
       "plays the sound \"jump\""},
      {"misnamed tag", R"("tag":\s*"enemy_des")", R"("tag": "enemy_dest")", "tagged \"enemy_des\""},
      {"power-up order", R"("tag":\s*"parashoot")", R"("tag": "megnet")", "entry 1 is tagged \"megnet\""},
      {"not a multiplier", R"x("Power3x"(\s*,\s*"PowerStar"))x", R"x("PowerStar"$1)x",
       "entry 3 is tagged \"invinsible\", expected \"2\" or \"3\""},
      {"one multiplier twice", R"x("Power2x",(\s*)"Power3x")x", R"x("Power2x",$1"Power2x")x",
       "entries 2 and 3 must be the double and the triple coins"},
      {"missing picture", R"(road\.svg)", "rood.svg", "picture \"rood.svg\" not found"},
      {"wrong period", R"("tile_period":\s*27\.5)", R"("tile_period": 27.0)", "does not match the wrap limit"},
      {"shop entry missing", R"(,\s*\{\s*"image":\s*"pickup_star\.svg"[^}]*\})", "",
       "field \"itemList\": expected 5 shop entries", "Homepage.json"},
  };
  for (const auto& c : cases) {
    test::TempContent dir;
    // A new folder for each case keeps one case's mistake out of the next. Without
    // overwrite_existing the copy would throw on a file that is already there.
    fs::copy(KC_SOURCE_CONTENT_DIR, dir.content(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path scene = dir.content() / "scenes" / c.scene;
    const std::string before = read(scene);
    // Only the first match is replaced, so a pattern that occurs several times still breaks one
    // place.
    const std::string after =
        std::regex_replace(before, std::regex(c.from), c.to, std::regex_constants::format_first_only);
    // An unmatched pattern leaves the text unchanged; without this check the case would blame the
    // checker for missing a mistake that was never made.
    ASSERT_NE(before, after) << c.what << ": the case no longer applies to " << c.scene;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before check_content reads it.
    std::ofstream(scene) << after;
    const auto findings = check_content(dir.content());
    EXPECT_TRUE(any_contains(findings, c.finding)) << c.what;
    EXPECT_TRUE(any_contains(findings, c.scene)) << c.what << ": names the file";
  }
}

// The scene may hold the double and the triple coins in either order.
TEST(ContentChecker, AcceptsTheCoinMultipliersInEitherOrder) {
  test::TempContent dir;
  fs::copy(KC_SOURCE_CONTENT_DIR, dir.content(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path ride = dir.content() / "scenes" / "1.json";
  const std::string before = read(ride);
  const std::string after =
      std::regex_replace(before, std::regex(R"x("Power2x",(\s*)"Power3x")x"), R"x("Power3x",$1"Power2x")x");
  ASSERT_NE(before, after);
  std::ofstream(ride) << after;
  for (const auto& f : check_content(dir.content())) ADD_FAILURE() << f;
}

// A PCM WAV file of 16-bit silence with the given channel count.
std::string pcm_wav(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames) {
  std::string out;
  // WAV numbers are little-endian, lowest byte first: 22050 is 0x5622 and goes out as 22 56 00 00.
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&out](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  // A block is one 16-bit sample for each channel: 255 channels make 510 bytes, and 100 frames
  // 51000 bytes of data.
  const std::uint32_t block = channels * 2u, data = block * frames;
  out += "RIFF";
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
  // data chunk's header make 36, plus the samples.
  u32(36 + data);
  out += "WAVEfmt ";
  // The format chunk is 16 bytes long, and format 1 is PCM.
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * block);
  u16(static_cast<std::uint16_t>(block));
  u16(16);
  out += "data";
  u32(data);
  out += std::string(data, '\0');
  return out;
}

// Files the game could not use pass no longer: each is decoded the way the
// game decodes it.
TEST(ContentChecker, ReportsFilesThatDoNotDecode) {
  struct Case {
    const char* what;
    std::string file;  // relative to the content folder
    // Receives the real file's bytes, so a case can derive its damage from them, as the cut font
    // does by keeping the first 200; others ignore them.
    std::function<std::string(const std::string& original)> bytes;
    const char* finding;
  };
  const Case cases[] = {
      {"PNG bytes in an SVG file", "pictures/road.svg",
       [](const std::string&) { return read(fs::path(KC_SOURCE_CONTENT_DIR) / "icon" / "kovan-cycling.png"); },
       "picture is not SVG text"},
      {"empty picture", "pictures/road.svg", [](const std::string&) { return std::string(); }, "road.svg: picture"},
      {"empty font", "fonts/DejaVuSans-Bold.ttf", [](const std::string&) { return std::string(); },
       "font does not open"},
      {"garbage font", "fonts/DejaVuSans-Bold.ttf",
       [](const std::string& t) { return std::string(t.size() / 4, '\x5a'); }, "font does not open"},
      {"cut font", "fonts/DejaVuSans-Bold.ttf", [](const std::string& t) { return t.substr(0, 200); },
       "DejaVuSans-Bold.ttf: font"},
      {"garbage sound", "sounds/jump.wav", [](const std::string&) { return std::string("RIFF....WAVEjunk"); },
       "sound does not decode"},
      {"a sound of 255 channels", "sounds/jump.wav", [](const std::string&) { return pcm_wav(255, 22050, 100); },
       "jump.wav: sound cannot be played (255 channels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempContent dir;
    fs::copy(KC_SOURCE_CONTENT_DIR, dir.content(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path file = dir.content() / c.file;
    const std::string bytes = c.bytes(read(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const auto findings = check_content(dir.content());
    EXPECT_TRUE(any_contains(findings, c.finding));
    // Printed for passing cases too, so the full wording can be read beside the part that was
    // matched.
    for (const auto& f : findings) std::printf("  finding: %s\n", f.c_str());
  }
}

}  // namespace test
