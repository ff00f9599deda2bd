// What a player meets, end to end through the game binary and its automation
// script: a press in the first frame of a new scene, a ride that waits for
// the advert shown over it, two presses that land in the same frame, and the
// whole game played with only a keyboard or only a game controller.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

using json = nlohmann::json;

test::GameResult play(const test::TempContent& dir, const std::string& script) {
  return test::run_game("--headless --seed 3 --data-dir " + dir.data().string() + " --script -", script, dir.data());
}

bool has(const json& list, const std::string& entry) {
  for (const auto& e : list)
    if (e == entry) return true;
  return false;
}

int distance(const json& dump) {
  if (dump["scene"] != "1") return 0;
  return std::stoi(dump["state"]["major_distance"]["startpos"]["text"].get<std::string>());
}

}  // namespace

// The sound switch pressed in the very first frame of the home screen: its
// creation step has run, so the press plays the click and stops the music.
TEST(PlayerFlow, FirstFramePressReachesACreatedScene) {
  test::TempContent dir;
  const auto r = play(dir, "until scene \"Homepage\" 20\nclick enableDisable.change\nframes 1\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = r.dumps().at(0);
  EXPECT_TRUE(has(d["sounds"], "btnclick")) << d["sounds"];
  EXPECT_TRUE(has(d["sounds"], "stop:Theme")) << d["sounds"];
  EXPECT_EQ(d["settings"]["sound"], 1);
}

// Restart after a game over shows a between-screens advert. While it is on
// screen the game stands still: game time does not move, nor the distance on
// screen; once it closes the slideshow and the next ride run.
TEST(PlayerFlow, TheRideWaitsForTheAdvertOnScreen) {
  test::TempContent dir;
  std::string script =
      "set HelpCounter 2\nuntil scene \"Homepage\" 20\nclick select_lvl.play\nuntil scene \"1\" 30\n"
      "wait 1\nspawn Cyclist -6 -2.5\nuntil state.Coin_Genrator.deadValue 1 5\nwait 2\nclick Coin_Genrator.noContinue\n"
      "until objects.GameOverPanel.active true 30\nwait 1\nclick hanumn_run.Restart\n";
  for (int i = 0; i < 16; ++i) script += "frames 45\ndump\n";
  const auto r = play(dir, script);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto dumps = r.dumps();
  int under_advert = 0, after = 0, held_distance = -1, last_distance = 0;
  double held_time = -1;
  for (const auto& d : dumps) {
    if (!d["ads"]["on_screen"].is_null()) {
      ++under_advert;
      if (held_distance < 0) {
        held_distance = distance(d);
        held_time = d["time"].get<double>();
      }
      EXPECT_EQ(distance(d), held_distance) << "the ride ran under the advert, frame " << d["frame"];
      EXPECT_EQ(d["time"].get<double>(), held_time) << "game time ran under the advert, frame " << d["frame"];
      EXPECT_EQ(after, 0) << "an advert came back";
    } else if (under_advert > 0) {
      ++after;
      last_distance = distance(d);
    }
  }
  EXPECT_GE(under_advert, 4) << "the advert was on screen for three seconds at least";
  EXPECT_GT(last_distance, 10) << "the ride starts once the advert has closed";
}

// Two presses that reach the game in one frame: the first scene load asked
// for wins, the later press does nothing and says so in the log.
TEST(PlayerFlow, TwoPressesInOneFrameLoadOneScene) {
  test::TempContent dir;
  // A first launch: both presses of Play in one frame still show the help once.
  auto r = play(dir, "until scene \"Homepage\" 20\nclick select_lvl.play\nclick select_lvl.play\nframes 1\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  auto d = r.dumps().at(0);
  EXPECT_EQ(d["scene"], "Help");
  bool logged = false;
  for (const auto& line : d["log"]) logged |= line.get<std::string>().find("ignored") != std::string::npos;
  EXPECT_TRUE(logged) << d["log"];
}

namespace {

// A player with only a keyboard, or only a game controller, goes from the
// loading screen through a ride, the game over, the shop and back, and quits.
// Each step is a line of the script and the focus it should leave; a dump
// after each step shows where the focus is.
struct Step {
  const char* line;   // the input and the frames it takes
  const char* focus;  // the focused button's action after it ("" hidden, nullptr unchecked)
};

void play_through(const std::vector<Step>& steps) {
  test::TempContent dir;
  std::string script;
  for (const Step& s : steps) script += std::string(s.line) + "\ndump\n";
  script += "frames 10\ndump\n";  // never reached: the game has quit
  const auto r = play(dir, script);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto dumps = r.dumps();
  // The last step quits the game: its dump and the one after it never come.
  ASSERT_EQ(dumps.size() + 1, steps.size()) << "the game did not quit at the last step";
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    if (!steps[i].focus) continue;
    const json want = *steps[i].focus ? json(steps[i].focus) : json();
    EXPECT_EQ(dumps[i]["focus"], want) << "after \"" << steps[i].line << "\" in scene " << dumps[i]["scene"];
  }
}

}  // namespace

TEST(PlayerFlow, KeyboardOnly) {
  play_through({
      {"until scene \"Homepage\" 20\nframes 1", "select_lvl.play"},
      {"key enter\nuntil scene \"Help\" 5\nframes 1", "HelpPage.close"},
      {"key enter\nuntil scene \"1\" 30\nwait 1", ""},
      {"key space\nframes 20", ""},              // Space is the jump in the ride
      {"key escape\nframes 2", "Enemy.resume"},  // Escape pauses
      {"key escape\nframes 2", ""},              // and on the pause panel resumes
      {"until state.Coin_Genrator.deadValue 1 60\nwait 1.5", "Coin_Genrator.WatchVideo"},
      {"key right\nframes 1", "Coin_Genrator.noContinue"},
      {"key enter\nuntil objects.GameOverPanel.active true 30\nframes 1", "hanumn_run.Restart"},
      {"key right\nframes 1", "major_distance.home"},
      {"key enter\nuntil ads.on_screen null 15\nuntil scene \"Homepage\" 10\nframes 1", "select_lvl.play"},
      {"key down\nframes 1", "Upgrade.Upgrade_click"},
      {"key enter\nframes 2", "upgradeController.PurchaseSamosa"},  // the opened shop shows the ring at once
      {"key tab\nframes 1\nkey right\nframes 1", "Upgrade.Exit_upgrade"},
      {"key enter\nframes 2", "select_lvl.play"},
      {"key down\nframes 1\nkey enter\nframes 2", "upgradeController.PurchaseSamosa"},
      {"key escape\nframes 2", "select_lvl.play"},  // Escape closes the shop, and only the shop
      {"key escape\nframes 2\nuntil ads.on_screen null 15\nframes 1", "select_lvl.no"},
      {"key left\nframes 1", "select_lvl.yes"},
      {"key enter\nframes 2", nullptr},
  });
}

TEST(PlayerFlow, GamepadOnly) {
  play_through({
      {"until scene \"Homepage\" 20\nframes 1", "select_lvl.play"},
      {"pad a\nuntil scene \"Help\" 5\nframes 1", "HelpPage.close"},
      {"pad a\nuntil scene \"1\" 30\nwait 1", ""},
      {"pad a\nframes 20", ""},                 // A is the jump in the ride
      {"pad start\nframes 2", "Enemy.resume"},  // Start pauses
      {"pad a\nframes 2", ""},
      {"pad start\nframes 2", "Enemy.resume"},
      {"pad b\nframes 2", ""},  // B (back) on the pause panel resumes
      {"until state.Coin_Genrator.deadValue 1 60\nwait 1.5", "Coin_Genrator.WatchVideo"},
      {"pad right\nframes 1", "Coin_Genrator.noContinue"},
      {"pad a\nuntil objects.GameOverPanel.active true 30\nframes 1", "hanumn_run.Restart"},
      {"pad right\nframes 1", "major_distance.home"},
      {"pad a\nuntil ads.on_screen null 15\nuntil scene \"Homepage\" 10\nframes 1", "select_lvl.play"},
      {"pad down\nframes 1", "Upgrade.Upgrade_click"},
      {"pad a\nframes 2", "upgradeController.PurchaseSamosa"},  // the opened shop shows the ring at once
      {"pad b\nframes 2", "select_lvl.play"},                   // B closes it
      {"pad down\nframes 1\npad a\nframes 2", "upgradeController.PurchaseSamosa"},
      {"pad up\nframes 1\npad right\nframes 1", "Upgrade.Exit_upgrade"},
      {"pad a\nframes 2", "select_lvl.play"},
      {"pad b\nframes 2\nuntil ads.on_screen null 15\nframes 1", "select_lvl.no"},
      {"pad left\nframes 1", "select_lvl.yes"},
      {"pad a\nframes 2", nullptr},
  });
}

// The screens drawn as windows from 640x360 to 3840x2160 draw them (text is
// rasterised at the window's size, not scaled up from the reference).
TEST(PlayerFlow, ScreenshotsAtWindowSizes) {
  test::TempContent dir;
  const std::pair<int, int> sizes[] = {{640, 360}, {2560, 1440}, {3840, 2160}};
  std::string script = "until scene \"Homepage\" 20\nframes 2\n";
  for (const auto& [w, h] : sizes)
    script += "screenshot " + (dir.data() / ("home" + std::to_string(w) + ".png")).string() + " " + std::to_string(w) +
              " " + std::to_string(h) + "\n";
  const auto r = play(dir, script);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const auto& [w, h] : sizes) {
    std::ifstream png(dir.data() / ("home" + std::to_string(w) + ".png"), std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_TRUE(png) << w;
    auto be32 = [&](int at) {
      return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), w);
    EXPECT_EQ(be32(20), h);
  }
}

}  // namespace test
