// The video offer with the ad mediation in the scene: a held spare life is
// kept while a video is ready, a watched video continues the ride, a declined
// one ends it, and from the third crash a video is the only continue.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/run/ride/RideFixture.h"

namespace test {
namespace {

struct VideoOffer : RideFixture {
  void SetUp() override {
    with_ads = true;
    std::filesystem::create_directories(dir.content() / "config");
  }
  void crash_and_show() {
    crash();
    run_for(1.05);
  }
  bool riding() { return rider().run && rider().deadValue == 0; }
};

}  // namespace

TEST_F(VideoOffer, SpareLifeStaysHeldAndDecliningEndsTheRide) {
  start();
  run_for(3);  // the networks load their videos
  touch("diamond");
  crash_and_show();
  EXPECT_TRUE(shown("Video"));
  EXPECT_FALSE(rider().run);
  EXPECT_EQ(rider().diamondLife, 1);
  EXPECT_FALSE(rider().diamondVisible);
  EXPECT_FALSE(shown("Blink"));
  EXPECT_EQ(store().read("chance"), 0);
  rider().noContinue();
  EXPECT_FALSE(shown("Video"));
  run_for(6.65);
  EXPECT_TRUE(shown("GameOver"));
  EXPECT_EQ(rider().diamondLife, 1);
}

TEST_F(VideoOffer, WatchedVideoContinuesWithTheSpareLifeStillHeld) {
  start();
  run_for(3);
  touch("diamond");
  crash_and_show();
  ASSERT_TRUE(shown("Video"));
  ASSERT_EQ(ads({"ads", "outcome", "rewarded"}), "");
  rider().WatchVideo();
  EXPECT_FALSE(shown("Video"));
  run_for(9);
  EXPECT_TRUE(riding());
  EXPECT_EQ(rider().diamondLife, 1);
  EXPECT_FALSE(shown("GameOver"));

  // No video any more: the next crash spends the spare life.
  ASSERT_EQ(ads({"ads", "lumari-video", "none"}), "");
  ASSERT_EQ(ads({"ads", "vireo", "none"}), "");
  run_for(3);
  crash_and_show();
  EXPECT_TRUE(riding());
  EXPECT_EQ(rider().diamondLife, 0);
}

// One press of the watch button asks the networks once: the second network's
// availability line is written only when the first has no video, and once.
TEST_F(VideoOffer, OnePressAsksForAVideoOnce) {
  struct Case {
    const char* networks;  // which networks have a video
    bool lumari, vireo;
    int availability_lines;
    bool rides_on;  // the video finishes watched; with none, the offer ends in the game-over sequence
  } cases[] = {
      {"both", true, true, 0, true},
      {"only the second", false, true, 1, true},
      {"none", false, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.networks);
    start();
    run_for(3);
    crash_and_show();
    ASSERT_TRUE(shown("Video"));
    // The networks' videos as the press finds them.
    if (!c.lumari) {
      ASSERT_EQ(ads({"ads", "lumari-video", "none"}), "");
    }
    if (!c.vireo) {
      ASSERT_EQ(ads({"ads", "vireo", "none"}), "");
    }
    ASSERT_EQ(ads({"ads", "outcome", c.lumari ? "rewarded" : "finished"}), "");
    frame();
    engine->log().take_new();
    rider().WatchVideo();
    int lines = 0;
    for (const auto& l : engine->log().take_new()) lines += l.text == "CheckAvailability...";
    EXPECT_EQ(lines, c.availability_lines);
    run_for(9);
    EXPECT_EQ(riding(), c.rides_on);
    if (!c.rides_on) {
      run_for(7);
      EXPECT_TRUE(shown("GameOver"));
    }
    engine.reset();
    std::filesystem::remove_all(dir.data());
    std::filesystem::create_directories(dir.data());
  }
}

TEST_F(VideoOffer, ThirdCrashOffersOnlyTheVideo) {
  saved_before = {{"stored_coins", 5000}};
  start();
  run_for(3);
  for (int crash_no = 1; crash_no <= 3; ++crash_no) {
    crash_and_show();
    EXPECT_EQ(shown("Continue"), crash_no < 3) << crash_no;
    EXPECT_EQ(shown("Video"), crash_no == 3) << crash_no;
    if (crash_no < 3) rider().Go();
  }
}

}  // namespace test
