// What a player meets, end to end through the game binary and its automation
// script: a press in the first frame of a new scene, a ride that waits for
// the advert shown over it, and two presses that land in the same frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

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

}  // namespace
