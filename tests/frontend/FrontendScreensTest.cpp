// The front end's scenes on the real content: the scene flow from a fresh
// data folder, the sound switch and its music, and the home screen's panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/select_lvl.h"
#include "platform/render/Image.h"
#include "saved/SavedKeys.h"
#include "tests/frontend/FrontendHarness.h"
#include "tests/support/RunGame.h"

namespace test {
namespace {

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Adds nothing to the harness; TEST_F uses the class name as the name of the test suite.
class FrontendScreens : public FrontendHarness {};

}  // namespace

TEST_F(FrontendScreens, FlowFromAFreshDataFolder) {
  boot("startup");
  // Bar full after 2 s at 50 a second, then 2 s more.
  const int to_home = until_scene("Homepage", 8);
  ASSERT_GT(to_home, 0);
  // Frames are turned into seconds at 60 a second: 4.0 s is 240 frames, and the tolerance of 0.1 s
  // allows 6 more or fewer.
  EXPECT_NEAR(to_home / 60.0, 4.0, 0.1);

  // "Homepage" is loaded once: a panel opened now is still open later.
  click("select_lvl.help(1)");
  // A second load during these 180 frames would keep the scene's name but rebuild it with the
  // panel closed, so the panel is checked as well as the name.
  seconds(3);
  ASSERT_EQ(scene_name(), "Homepage");
  EXPECT_TRUE(object("HelpPanel")->active_in_hierarchy());
  click("select_lvl.help(0)");
  EXPECT_FALSE(object("HelpPanel")->active_in_hierarchy());

  // First play: help, remembered under "HelpCounter".
  EXPECT_FALSE(engine->settings().has(saved::key::help_counter));
  click("select_lvl.play");
  ASSERT_EQ(scene_name(), "Help");
  EXPECT_EQ(stored(saved::key::help_counter), 2);
  click("HelpPage.close");
  ASSERT_EQ(scene_name(), "wait");
  // The wait scene is expected to last one second for each picture in this folder. With 5 pictures
  // the ride would be due after 300 frames, give or take 3, and the search would give up after
  // 360.
  const auto pictures = engine->resources().folder_pictures("Sprites").size();
  const int to_ride = until_scene("1", static_cast<double>(pictures) + 1);
  ASSERT_GT(to_ride, 0);
  EXPECT_NEAR(to_ride / 60.0, static_cast<double>(pictures), 0.05);

  // Back home (as the ride's home button does): the next play skips help.
  engine->load_scene("Homepage");
  frames(2);
  ASSERT_EQ(scene_name(), "Homepage");
  engine->time().set_scale(0);  // a paused ride left behind
  // The HelpCounter stored by the first play now sends this press straight to wait, and the same
  // press has to set the time scale back to 1.
  click("select_lvl.play");
  EXPECT_EQ(scene_name(), "wait");
  EXPECT_EQ(engine->time().scale(), 1.0f);
}

// Both launches use the same data folder, so the HelpCounter saved by the first is there for the
// second, whose script goes from the home screen to wait with no help step. Only exit codes are
// checked, so the test relies on an unmet until step ending the run with a nonzero code.
TEST_F(FrontendScreens, HeadlessFlowReachesTheRideThroughHelpOnlyOnce) {
  const std::string args = "--headless --data-dir " + tmp.data().string() + " --script -";
  const auto first = test::run_game(args,
                                    "until scene \"Homepage\" 8\n"
                                    "click select_lvl.play\n"
                                    "until scene \"Help\" 1\n"
                                    "click HelpPage.close\n"
                                    "until scene \"wait\" 1\n"
                                    "until scene \"1\" 10\n"
                                    "quit\n",
                                    tmp.data() / "run1");
  EXPECT_EQ(first.code, 0) << first.err;
  const auto second = test::run_game(args,
                                     "until scene \"Homepage\" 8\n"
                                     "click select_lvl.play\n"
                                     "until scene \"wait\" 1\n"
                                     "until scene \"1\" 10\n"
                                     "quit\n",
                                     tmp.data() / "run2");
  EXPECT_EQ(second.code, 0) << second.err;
}

// A press adds one to the stored value instead of flipping between two values, so 7 becomes 8 and
// 8 becomes 9; an absent key counts as even and becomes 1. The sound lists show the order of
// steps: the click is asked for under the old value. At 8 it is heard before the music stops,
// while at 7 it stays silent and only Theme starts.
TEST_F(FrontendScreens, SoundSwitchFollowsTheParityAndDrivesTheMusic) {
  struct Case {
    int stored_before;  // -1: absent
    bool on_before;
    std::vector<std::string> press_sounds;
    std::int32_t stored_after;
  } cases[] = {
      {-1, true, {"btnclick", "stop:Theme"}, 1},
      {1, false, {"Theme"}, 2},
      {7, false, {"Theme"}, 8},
      {8, true, {"btnclick", "stop:Theme"}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored_before);
    // The absent row has to come first, because the data folder outlives each boot and a value
    // saved by an earlier row could be read back.
    if (c.stored_before < 0)
      boot("Homepage");
    else
      boot("Homepage", {{"sound", c.stored_before}});
    // Taking the start-up sounds here also clears them, so the exact comparison after the press
    // sees no Theme left from the boot.
    const auto at_start = engine->take_sounds();
    EXPECT_EQ(has(at_start, "Theme"), c.on_before);
    // Looked up again for each row, since boot destroys the previous engine with its objects. The
    // press does not change scene, so the pointer still serves afterwards.
    auto* img = object("SoundButton")->get<eng::Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->shown_picture().name(), c.on_before ? "icon_sound_on.svg" : "icon_sound_off.svg");

    click("enableDisable.change");
    EXPECT_EQ(engine->take_sounds(), c.press_sounds);
    EXPECT_EQ(stored("sound"), c.stored_after);
    EXPECT_EQ(img->shown_picture().name(), c.on_before ? "icon_sound_off.svg" : "icon_sound_on.svg");
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(FrontendScreens, HomePanelsAndExitDialog) {
  boot("Homepage");
  engine->take_sounds();
  struct Case {
    const char* action;
    const char* panel;
    bool shown;
  } cases[] = {
      {"select_lvl.moreapps(1)", "MoreAppsPanel", true}, {"select_lvl.moreapps(0)", "MoreAppsPanel", false},
      {"select_lvl.help(1)", "HelpPanel", true},         {"select_lvl.help(0)", "HelpPanel", false},
      {"Upgrade.Upgrade_click", "ShopPanel", true},      {"Upgrade.Exit_upgrade", "ShopPanel", false},
  };
  for (const auto& c : cases) {
    click(c.action);
    EXPECT_EQ(object(c.panel)->active_in_hierarchy(), c.shown) << c.action;
  }
  // Other values than 1 hide too (called directly: no button carries them).
  ASSERT_NE(select_lvl::instance, nullptr);
  select_lvl::instance->moreapps(1);
  select_lvl::instance->moreapps(2);
  EXPECT_FALSE(object("MoreAppsPanel")->active_in_hierarchy());

  // The back key shows the exit dialog without a click sound; pressed again it
  // closes the dialog as its "no" does (with the click), and then shows it again.
  for (const bool shown : {true, false, true}) {
    engine->input().press_back();
    frames(1);
    EXPECT_EQ(object("ExitPanel")->active_in_hierarchy(), shown);
    EXPECT_EQ(has(engine->take_sounds(), "btnclick"), !shown);
  }
  click("select_lvl.no");
  EXPECT_FALSE(object("ExitPanel")->active_in_hierarchy());
  EXPECT_EQ(engine->take_sounds(), std::vector<std::string>{"btnclick"});
  EXPECT_FALSE(engine->quit_requested());

  engine->input().press_back();
  frames(1);
  click("select_lvl.yes");
  EXPECT_TRUE(engine->quit_requested());
  EXPECT_TRUE(errors().empty());
}

}  // namespace test
