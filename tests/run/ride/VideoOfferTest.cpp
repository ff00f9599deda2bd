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
