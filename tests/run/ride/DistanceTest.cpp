// The distance counter: meters from the distance object, the missions and
// their texts, the achievement rows, the return home, and the fill bar that
// ends the parachute.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "run/ride/progressbar.h"
#include "mediation/KovanCyclingAdv.h"
#include "tests/run/ride/RideFixture.h"

namespace test {
namespace {

// Places the distance object by hand and checks what the counter makes of it: whole meters,
// mission targets and the achievement earned. go_to() negates the meters, because the ride counts
// distance towards negative x, and runs one frame so that the counter sees the new place. Targets
// live in the store under "arrived" and are mirrored in the labels, so tests set saved_before
// ahead of start() and compare both. The last tests cover the way home and the fill bar that takes
// the parachute away.
struct Distance : RideFixture {
  void go_to(float meters) {
    find("dist").set_position({-meters, 0, 0});
    frame();
  }
};

}  // namespace

TEST_F(Distance, FirstRideOpensTheFirstMission) {
  for (int stored : {-1, 0}) {  // absent, or stored as 0
    SCOPED_TRACE(stored);
    if (stored == 0) {
      // The first pass has saved 100 as its target, so the folder is emptied to let the stored 0
      // be what the second ride finds.
      std::filesystem::remove_all(dir.data());
      std::filesystem::create_directories(dir.data());
    }
    if (stored == 0) saved_before = {{"arrived", 0}};
    start();
    EXPECT_EQ(store().read("arrived"), 100);
    EXPECT_EQ(major_distance::instance->end, 100);
    EXPECT_EQ(text("MissionText"), "Current Mission\n\n100\nMeter");
    EXPECT_EQ(text("TargetLabel"), "100");
    EXPECT_TRUE(shown("MissionNow"));
    // The panel stays for 3 seconds; the extra 0.05 s covers rounding to whole frames.
    run_for(3.05);
    EXPECT_FALSE(shown("MissionNow"));
    engine.reset();
  }
}

// A stored target below 0 could never be met (the distance starts at 0): it
// is replaced by the first target where it is read, with a log line.
TEST_F(Distance, ANegativeStoredTargetStartsTheMissionsAgain) {
  saved_before = {{"arrived", -100}};
  start();
  EXPECT_EQ(store().read("arrived"), 100);
  EXPECT_EQ(major_distance::instance->end, 100);
  EXPECT_EQ(text("TargetLabel"), "100");
  bool logged = false;
  // Compares only the start of the line, so the wording after it may change freely.
  for (const auto& l : engine->log().all()) logged = logged || l.text.find("Mission target -100 is below 0") == 0;
  EXPECT_TRUE(logged);
  // 100.2 is cut to 100 and meets the replaced target exactly, which moves it on to 300.
  go_to(100.2f);
  EXPECT_EQ(store().read("arrived"), 300);
}

TEST_F(Distance, MissionsCompleteOnTheExactMeter) {
  saved_before = {{"arrived", 300}};
  start();
  struct Step {
    float meters;
    const char* shown_distance;
    int target;
    bool panel;
  };
  const Step steps[] = {
      {299.9f, "299", 300, false}, {300.4f, "300", 500, true},  // completed: the next target at once
      {301, "301", 500, true},                                  // the panel stays for 3 seconds
      {499, "499", 500, true},     {501, "501", 500, true},     // passed over without the exact meter
      {500, "500", 700, true},
  };
  for (const Step& s : steps) {
    go_to(s.meters);
    EXPECT_EQ(text("DistLabel"), s.shown_distance);
    EXPECT_EQ(store().read("arrived"), s.target) << s.meters;
    EXPECT_EQ(text("TargetLabel"), std::to_string(s.target));
    EXPECT_EQ(shown("MissionDone"), s.panel) << s.meters;
  }
  EXPECT_EQ(text("MissionDoneText"), "Wowooo!\nYou Completed\n500M");
  run_for(3.05);
  EXPECT_FALSE(shown("MissionDone"));
}

// The ride keeps its target stored: one changed under it (or removed) is put
// back by the next frame, and the label shows what is stored.
TEST_F(Distance, ATargetChangedUnderTheRideIsStoredBack) {
  saved_before = {{"arrived", 300}};
  start();
  go_to(120);
  for (int changed : {900, 0, 300}) {
    SCOPED_TRACE(changed);
    store().write("arrived", changed);
    frame();
    EXPECT_EQ(store().read("arrived"), 300);
    EXPECT_EQ(text("TargetLabel"), "300");
  }
}

TEST(Meters, TruncatedTowardZeroAndHeldInRange) {
  struct Case {
    float x;
    std::int32_t meters;
  };
  const Case cases[] = {{0, 0},
                        {0.7f, 0},
                        {-0.7f, 0},
                        {-12.9f, 12},
                        {12.9f, -12},
                        {-4000, 4000},
                        {-1e12f, 2147483647},
                        {1e12f, -2147483647 - 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(major_distance::meters(c.x), c.meters) << c.x;
}

TEST(Achievements, FirstRowThatHolds) {
  const std::string saved[] = {KovanCyclingAdv::achievement_kovan_the_king_of_kings,
                               KovanCyclingAdv::achievement_kovan_the_leader,
                               KovanCyclingAdv::achievement_kovan_the_prince,
                               KovanCyclingAdv::achievement_kovan_the_champ,
                               KovanCyclingAdv::achievement_kovan_the_fighter};
  KovanCyclingAdv::achievement_kovan_the_king_of_kings = "king";
  KovanCyclingAdv::achievement_kovan_the_leader = "leader";
  KovanCyclingAdv::achievement_kovan_the_prince = "prince";
  KovanCyclingAdv::achievement_kovan_the_champ = "champ";
  KovanCyclingAdv::achievement_kovan_the_fighter = "fighter";
  struct Case {
    std::int32_t distance, coins;
    const char* id;
  };
  const Case cases[] = {
      {10000, 1600, "king"},  {10000, 1500, "king"},  {10000, 1200, "leader"},
      {9999, 1600, "leader"}, {8000, 1000, "leader"}, {8000, 999, "prince"},
      {8000, 700, "prince"},  {8000, 200, "champ"},   {6000, 500, "prince"},
      {5999, 5000, "champ"},  {4000, 0, "champ"},     {3999, 9999, "fighter"},
      {2000, 0, "fighter"},   {1999, 9999, ""},       {0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(major_distance::achievement_for(c.distance, c.coins), c.id) << c.distance << " m, " << c.coins;
  KovanCyclingAdv::achievement_kovan_the_king_of_kings = saved[0];
  KovanCyclingAdv::achievement_kovan_the_leader = saved[1];
  KovanCyclingAdv::achievement_kovan_the_prince = saved[2];
  KovanCyclingAdv::achievement_kovan_the_champ = saved[3];
  KovanCyclingAdv::achievement_kovan_the_fighter = saved[4];
}

TEST_F(Distance, HomeWithoutAdvertLeavesForTheHomeScreen) {
  start();
  engine->time().set_scale(0);
  major_distance::instance->home();
  EXPECT_EQ(engine->time().scale(), 1);
  EXPECT_EQ(sounds(), std::vector<std::string>{"btnclick"});
  // A stored sound value of 1 mutes the click; the first press, with nothing stored, was heard.
  store().write("sound", 1);
  major_distance::instance->home();
  EXPECT_TRUE(sounds().empty());
  // home() only asks for the change, which is why it could be pressed twice above; the new scene
  // is in place after a frame.
  frame();
  EXPECT_EQ(scene().name(), "Homepage");
}

TEST_F(Distance, FillBarEndsTheParachuteWhileTheRideMoves) {
  objects.push_back(object("Fill", {0, 0}, json::array({{{"class", "Image"}}})));
  objects.push_back(object(
      "FillBar", {0, 0},
      json::array({{{"class", "progressbar"}, {"loadingBar", "Fill"}, {"progressBar", "Fill"}, {"speed", 50.0}}})));
  ground_line_y = -50;  // so that the landing step leaves the parachute alone
  start();
  EXPECT_FALSE(shown("Fill"));
  find("Fill").set_active(true);
  find("Parachute").set_active(true);
  run_for(1);
  EXPECT_NEAR(progressbar::instance->currentAmount, 50, 1.5);
  EXPECT_NEAR(find("Fill").get<eng::Image>()->fill, 0.5, 0.015);
  rider().run = false;
  run_for(1);
  EXPECT_NEAR(progressbar::instance->currentAmount, 50, 1.5);
  rider().run = true;
  find("Parachute").set_active(true);
  run_for(1.1);  // full after 1 s: parachute and bar hidden, the fill starts over
  EXPECT_FALSE(shown("Fill"));
  EXPECT_FALSE(shown("Parachute"));
  EXPECT_LT(progressbar::instance->currentAmount, 10);
}

}  // namespace test
