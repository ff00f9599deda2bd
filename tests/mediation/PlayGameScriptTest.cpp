// The game-services wrapper on the simulated client: sign-in states, reports
// while signed in and out, and the screens.
#include <gtest/gtest.h>

#include "mediation/KovanCyclingAdv.h"
#include "mediation/PlayGameScript.h"
#include "tests/mediation/ServicesWorld.h"
#include "tests/support/LogAndFiles.h"

namespace test {
TEST(PlayGameScript, FirstStartLogsFailedThenSignsIn) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.frames(1);
  EXPECT_TRUE(w.logged("Failed"));  // the sign-in has only just started
  EXPECT_EQ(w.dump()["services"]["signed_in"], false);
  w.seconds(1.2);
  EXPECT_EQ(w.dump()["services"]["signed_in"], true);
  // Finishing the first sign-in logs no "Connected"; the check sits before the SignIn() call so
  // that the line found afterwards can only come from calling it while already signed in.
  EXPECT_FALSE(w.logged("Connected"));
  EXPECT_EQ(KovanCyclingAdv::leaderboard_best_distance.size(), 18u);
  w.engine->scene()->find("Games")->get<PlayGameScript>()->SignIn();
  EXPECT_TRUE(w.logged("Connected"));
}

TEST(PlayGameScript, ReportsWhileSignedInAndOut) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.frames(1);
  ASSERT_EQ(w.cmd("services signed-in false"), "");
  const std::string& board = KovanCyclingAdv::leaderboard_best_distance;
  const std::string& fighter = KovanCyclingAdv::achievement_kovan_the_fighter;

  // Signed out: the score is dropped before the client, the achievement still reaches it.
  PlayGameScript::AddScoreToLeaderboard(board, 2345);
  PlayGameScript::UnlockAchievement(fighter);
  // Half a second outlasts the 0.3 s the service takes to answer, so the logged result of the call
  // is there to check.
  w.seconds(0.5);
  json s = w.dump()["services"];
  EXPECT_TRUE(s["scores_posted"].empty());
  // Reported holds what the game asked for and unlocked what the client accepted, so a refused
  // achievement shows up only in the first.
  EXPECT_EQ(s["achievements_reported"], json::array({fighter}));
  EXPECT_TRUE(s["achievements_unlocked"].empty());
  EXPECT_TRUE(w.logged("Achievement UnlockedFalse"));
  EXPECT_FALSE(w.logged("Reported score to leaderboardFalse"));

  ASSERT_EQ(w.cmd("services signed-in true"), "");
  PlayGameScript::AddScoreToLeaderboard(board, std::int64_t{2345});
  PlayGameScript::UnlockAchievement(fighter);
  PlayGameScript::UnlockAchievement(fighter);  // every call goes to the client
  w.seconds(0.5);
  s = w.dump()["services"];
  // Both calls pass 2345, so only the size shows that the score from the signed-out call was not
  // queued and posted after signing in. A wrong size also has to stop the test before the next
  // line indexes entry 0.
  ASSERT_EQ(s["scores_posted"].size(), 1u);
  EXPECT_EQ(s["scores_posted"][0]["score"], 2345);
  EXPECT_EQ(s["achievements_unlocked"], json::array({fighter}));
  // The second unlock gets its own True answer although the unlocked list holds the achievement
  // once. count() compares whole lines, not parts of them.
  EXPECT_EQ(w.count("Achievement UnlockedTrue"), 2);
  EXPECT_TRUE(w.logged("Reported score to leaderboardTrue"));
}

TEST(PlayGameScript, ScreensOpenOnlyWhenSignedIn) {
  for (const bool leaderboard : {false, true}) {
    ServicesWorld w(fixture_scene(false, false));
    ASSERT_EQ(w.start(), "");
    w.frames(1);
    ASSERT_EQ(w.cmd("services signed-in false"), "");
    ASSERT_EQ(w.cmd("services signed-in true"), "");  // later sign-ins succeed...
    // Besides ending the session, this command decides what later sign-ins answer, which is why
    // the one started by the press below leaves the player signed out.
    ASSERT_EQ(w.cmd("services signed-in false"), "");
    auto show = leaderboard ? &PlayGameScript::ShowLeaderboardsUI : &PlayGameScript::ShowAchievementsUI;
    // ...but the press while signed out only starts one.
    show();
    EXPECT_TRUE(w.logged("Authentication Failed"));
    // Longer than a sign-in takes, so a screen waiting for its answer would have had time to open.
    w.seconds(1.5);
    EXPECT_EQ(w.dump()["services"]["screen"], "none");
    show();
    EXPECT_EQ(w.dump()["services"]["screen"], "none");  // the sign-in answered false
    ASSERT_EQ(w.cmd("services signed-in true"), "");
    show();
    EXPECT_EQ(w.dump()["services"]["screen"], leaderboard ? "leaderboard" : "achievements");
    if (!leaderboard) {
      EXPECT_EQ(w.services().sim_game_services()->screen().rows().size(), 5u);
    }
    w.engine->input().press_back();
    w.frames(1);
    EXPECT_EQ(w.dump()["services"]["screen"], "none");
  }
}

TEST(PlayGameScript, SignOutStartsASignInThenSignsOut) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.seconds(1.2);
  ASSERT_EQ(w.dump()["services"]["signed_in"], true);
  PlayGameScript::SignOut();
  // Waits past the length of a sign-in: the one SignOut starts has been answered by now, and the
  // signed-out state must have outlasted it.
  w.seconds(1.5);
  EXPECT_EQ(w.dump()["services"]["signed_in"], false);
  EXPECT_TRUE(w.logged("GameServices: signed out"));
}

TEST(PlayGameScript, UnlocksAndScoresOutliveTheLaunch) {
  std::filesystem::path root;
  std::string fighter;
  {
    ServicesWorld w(fixture_scene(false, false));
    ASSERT_EQ(w.start(), "");
    w.seconds(1.2);
    fighter = KovanCyclingAdv::achievement_kovan_the_fighter;
    PlayGameScript::UnlockAchievement(fighter);
    PlayGameScript::AddScoreToLeaderboard(KovanCyclingAdv::leaderboard_best_distance, 777);
    w.frames(2);
    // Sets keep, without which the destructor at the end of this block would delete the folder and
    // the saved file with it.
    root = w.relaunch_root();
  }
  {
    // This world does not call relaunch_root, so its destructor deletes the folder; the next
    // launch finds no saved data but the broken file written after this block.
    ServicesWorld w(fixture_scene(false, false), {}, root);
    ASSERT_EQ(w.start(), "");
    w.frames(1);
    EXPECT_EQ(w.dump()["services"]["achievements_unlocked"], json::array({fighter}));
    EXPECT_EQ(w.services().sim_game_services()->scores(KovanCyclingAdv::leaderboard_best_distance),
              std::vector<std::int64_t>{777});
  }
  // A file that does not read is kept aside before a new one replaces it.
  const std::string broken = "{\"achievements\": [3";
  test::write_file(root / "data/game_services.json", broken);
  {
    ServicesWorld w(fixture_scene(false, false), {}, root);
    ASSERT_EQ(w.start(), "");
    EXPECT_TRUE(w.logged("GameServices: game_services.json is damaged (not valid JSON); kept as " +
                         (root / "data/game_services.json.damaged-1").string() +
                         "; starting with no achievements or scores"));
    EXPECT_TRUE(w.dump()["services"]["achievements_unlocked"].empty());
    PlayGameScript::UnlockAchievement(fighter);
    w.frames(2);
    // Called only to keep the folder: the copy ending in 1 must still be there for the check below
    // and make the next damaged file take number 2.
    w.relaunch_root();
  }
  EXPECT_EQ(test::slurp(root / "data/game_services.json.damaged-1"), broken);
  // Some entries malformed: the well-formed ones are kept, the file too.
  const std::string partly = "{\"achievements\": [\"" + fighter + "\", 3], \"leaderboards\": {\"" +
                             std::string(KovanCyclingAdv::leaderboard_best_distance) + "\": [5, \"x\", 70]}}";
  // Two entries have the wrong type, the number 3 among the achievements and "x" among the scores,
  // which gives the count of 2 in the message. The scores 5 and 70 remain and come back highest
  // first, as 70, 5.
  test::write_file(root / "data/game_services.json", partly);
  {
    ServicesWorld w(fixture_scene(false, false), {}, root);
    ASSERT_EQ(w.start(), "");
    w.frames(1);
    EXPECT_TRUE(w.logged("GameServices: game_services.json is damaged (2 entries are malformed); kept as " +
                         (root / "data/game_services.json.damaged-2").string() + "; the well-formed entries are kept"));
    EXPECT_EQ(w.dump()["services"]["achievements_unlocked"], json::array({fighter}));
    EXPECT_EQ(w.services().sim_game_services()->scores(KovanCyclingAdv::leaderboard_best_distance),
              (std::vector<std::int64_t>{70, 5}));
    EXPECT_EQ(test::slurp(root / "data/game_services.json.damaged-2"), partly);
  }
}

// Switched off by a malformed identifier, the client never signs in, opens no
// screen, answers every call with false after the service's latency and never
// writes its file; the dump still lists what the game reported and what the
// file holds from an earlier launch.
TEST(PlayGameScript, SwitchedOffClientRefusesEverything) {
  const std::string fighter = KovanCyclingAdv::achievement_kovan_the_fighter;
  std::filesystem::path root;
  {
    ServicesWorld w(fixture_scene(false, false));
    ASSERT_EQ(w.start(), "");
    w.seconds(1.2);
    PlayGameScript::UnlockAchievement(fighter);
    w.frames(2);
    root = w.relaunch_root();
  }
  const std::string file = test::slurp(root / "data/game_services.json");
  // The tweak edits the identifiers before the constructor writes them to the folder, so the data
  // saved by the first launch meets one bad identifier. That single value is enough to switch off
  // the whole client, achievements included.
  ServicesWorld w(
      fixture_scene(false, false), [](json&, json& ids) { ids["game_services"]["leaderboard_best_distance"] = "bad"; },
      root);
  ASSERT_EQ(w.start(), "");
  EXPECT_TRUE(
      w.logged("services: the game-services identifier (\"leaderboard_best_distance\") is malformed; it stays off"));
  EXPECT_EQ(w.services().sim_game_services(), nullptr);
  w.frames(1);
  EXPECT_TRUE(w.logged("Failed"));
  ASSERT_EQ(w.cmd("services signed-in true"), "");  // accepted; nothing changes
  w.seconds(1.2);
  PlayGameScript::UnlockAchievement(fighter);
  PlayGameScript::ShowLeaderboardsUI();
  EXPECT_TRUE(w.logged("Authentication Failed"));
  // The two waits of 0.2 s bracket the answer: at 0.2 s it must not be there yet, at 0.4 s it
  // must.
  w.seconds(0.2);
  EXPECT_FALSE(w.logged("Achievement UnlockedFalse"));  // the refusal takes the service's 0.3 s
  w.seconds(0.2);
  EXPECT_TRUE(w.logged("Achievement UnlockedFalse"));
  w.seconds(1.5);
  const json s = w.dump()["services"];
  EXPECT_EQ(s["enabled"], false);
  EXPECT_EQ(s["signed_in"], false);
  EXPECT_EQ(s["signing_in"], false);
  EXPECT_EQ(s["screen"], "none");
  EXPECT_EQ(s["achievements_reported"], json::array({fighter}));
  // Comes from the first launch's file, while the reported entry above comes from this launch's
  // refused call.
  EXPECT_EQ(s["achievements_unlocked"], json::array({fighter}));
  EXPECT_FALSE(w.logged("Connected"));
  // Read while w is still alive, because its destructor removes the folder.
  EXPECT_EQ(test::slurp(root / "data/game_services.json"), file);
}

}  // namespace test
