// The back key and the player leaving the game, end to end through the game
// binary: back closes what is open before anything else, on the pause panel it
// resumes, and leaving during a ride opens the pause panel, which stays until
// the player resumes; a recording keeps the leaving and plays it back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/LogAndFiles.h"
#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

using json = nlohmann::json;

std::vector<json> play(const std::string& script, const std::string& extra = "") {
  test::TempContent dir;
  const auto r = test::run_game("--headless --seed 3 " + extra + " --data-dir " + dir.data().string() + " --script -",
                                script, dir.data());
  EXPECT_EQ(r.code, 0) << r.err;
  return r.dumps();
}

// Whether the scene's object is shown (false when the scene has none of that name).
bool active(const json& dump, const char* object) {
  const json& objects = dump["objects"];
  return objects.contains(object) && objects[object]["active"] == true;
}

// The home screen with its adverts loaded.
const std::string home = "until scene \"Homepage\" 20\nwait 3\n";

}  // namespace

TEST(BackAndLeave, BackClosesWhatIsOpenFirst) {
  struct Case {
    const char* what;
    const char* open;    // script lines that open it
    const char* closed;  // the dump path that shows it closed ("objects.NAME.active" or "services.screen")
  } const cases[] = {
      {"help", "click select_lvl.help(1)", "HelpPanel"},
      {"more games", "click select_lvl.moreapps(1)", "MoreAppsPanel"},
      {"shop", "click Upgrade.Upgrade_click", "ShopPanel"},
      {"exit dialog", "back\nframes 2\nuntil ads.on_screen null 15", "ExitPanel"},
      {"achievements", "click MainMenuManager.ShowAchievementUI\nwait 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dumps = play(home + c.open +
                            "\nframes 2\ndump\nback\nframes 2\ndump\n"
                            "until ads.on_screen null 15\nback\nframes 2\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);
    const json &open = dumps[0], &after = dumps[1], &bare = dumps[2];
    if (c.closed) {
      EXPECT_TRUE(active(open, c.closed));
      EXPECT_FALSE(active(after, c.closed));
    } else {
      EXPECT_EQ(open["services"]["screen"], "achievements");
      EXPECT_EQ(after["services"]["screen"], "none");
    }
    EXPECT_FALSE(active(after, "ExitPanel"));  // that back did nothing more
    EXPECT_EQ(after["scene"], "Homepage");
    // On the bare home screen, back asks to leave.
    EXPECT_TRUE(active(bare, "ExitPanel"));
  }
}

TEST(BackAndLeave, ThePausePanelWaitsForTheResumeAndBackResumes) {
  struct Case {
    const char* what;
    const char* pause;   // what opens the pause panel
    const char* resume;  // what ends it
  } const cases[] = {
      {"back, then back", "back", "back"},
      {"the pause button, then back", "click MainMenuManager.Pause", "key escape"},
      {"leaving, then back", "leave", "pad b"},
      {"leaving, then the resume button", "leave", "click Enemy.resume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dumps = play(std::string("wait 3\n") + c.pause + "\nframes 2\ndump\nwait 5\ndump\n" + c.resume +
                                "\nframes 2\ndump\nwait 1\ndump\n",
                            "--scene 1");
    ASSERT_EQ(dumps.size(), 4u);
    for (int i : {0, 1}) {  // paused, and still paused five seconds later
      EXPECT_TRUE(active(dumps[i], "PausePanel")) << i;
      EXPECT_EQ(dumps[i]["time_scale"], 0) << i;
    }
    EXPECT_EQ(dumps[1]["state"]["major_distance"]["start"], dumps[0]["state"]["major_distance"]["start"]);
    EXPECT_FALSE(active(dumps[2], "PausePanel"));
    EXPECT_EQ(dumps[2]["time_scale"], 1);
    EXPECT_GT(dumps[3]["state"]["major_distance"]["start"], dumps[2]["state"]["major_distance"]["start"]);
  }
}

TEST(BackAndLeave, LeavingPausesOnlyARide) {
  struct Case {
    const char* what;
    const char* before;  // script lines that lead to the moment of leaving
    const char* extra;   // more command-line flags
  } const cases[] = {
      {"on the home screen", "until scene \"Homepage\" 20\nwait 1", ""},
      {"in the crash", "wait 3\nspawn Cone -4.6 -3.05\nuntil state.Coin_Genrator.deadValue 1 3", "--scene 1"},
      {"on the game over panel",
       "wait 3\nspawn Cone -4.6 -3.05\nuntil state.Coin_Genrator.deadValue 1 3\nwait 1.5\n"
       "until objects.GameOverPanel.active true 20",
       "--scene 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dumps = play(std::string(c.before) + "\nleave\nframes 2\ndump\n", c.extra);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["time_scale"], 1);
    EXPECT_FALSE(active(dumps[0], "PausePanel"));
    EXPECT_FALSE(active(dumps[0], "ExitPanel"));
  }
}

TEST(BackAndLeave, ARecordingKeepsTheLeavingAndReplaysIt) {
  test::TempContent a, b;
  const auto rec = a.data() / "ride.json";
  const auto recorded = test::run_game(
      "--headless --scene 1 --seed 7 --data-dir " + a.data().string() + " --record " + rec.string() + " --script -",
      "wait 2\ntap\nwait 1\nleave\nwait 2\nclick Enemy.resume\nwait 2\ndump\n", a.data());
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  const json file = json::parse(test::slurp(rec));
  int leavings = 0;
  for (const auto& e : file["events"]) leavings += e["kind"] == "leave";
  EXPECT_EQ(leavings, 1);
  const auto replayed = test::run_game(
      "--headless --data-dir " + b.data().string() + " --replay " + rec.string() + " --script -", "dump\n", b.data());
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const auto d1 = recorded.dumps(), d2 = replayed.dumps();
  ASSERT_EQ(d1.size(), 1u);
  ASSERT_EQ(d2.size(), 1u);
  EXPECT_EQ(d1[0]["frame"], d2[0]["frame"]);
  EXPECT_EQ(d1[0]["time"], d2[0]["time"]);  // the pause held game time in both
  EXPECT_EQ(d1[0]["state"], d2[0]["state"]);
}

}  // namespace test
