// The ad mediation on the simulated networks: its handlers and log lines, the
// continue and shop flows for each outcome on both networks, and the mends
// around purposes.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/store/SettingsStore.h"
#include "mediation/OrbelinSdk.h"
#include "tests/mediation/ServicesWorld.h"

namespace test {
namespace {

// Reads a member of the live OrbelinSdk by its registered name and returns it as JSON, so the
// tests can check state that no method reports. It works on whatever OrbelinSdk::instance points
// to at the time of the call, so call it after the world has started.
json field(ServicesWorld& w, const char* name) {
  return w.engine->registry().def<OrbelinSdk>().field(name)->dump(OrbelinSdk::instance);
}

}  // namespace

TEST(OrbelinSdk, StartsLoadsEveryAdAndSurvivesSceneLoads) {
  // The two flags choose what the scene holds besides the mediation: the tests that need a ride to
  // continue pass true first, and those that need the shop pass true second.
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  // By now the simulated loads have finished; a shorter wait could leave the counts and the loaded
  // flags below unmet.
  w.seconds(3);
  ASSERT_NE(OrbelinSdk::instance, nullptr);
  for (const char* line : {"===== OrbelinSdk Awake", "===== OrbelinSdk Start", "Request for interstitial",
                           "HandleRewardBasedVideoLoaded event received", "HandleInterstitialLoaded event received."})
    EXPECT_EQ(w.count(line), 1) << line;
  EXPECT_LT(w.index_of("===== OrbelinSdk Awake"), w.index_of("===== OrbelinSdk Start"));
  // The banner's load writes both lines, one after the other.
  const int loaded = w.index_of("HandleAdLoaded event received.");
  // Stops here if the line is missing, because the next check adds 1 to this index and a negative
  // value could then match an unrelated position.
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(w.index_of("HandleAdOpened event received"), loaded + 1);
  const json d = w.dump()["ads"];
  EXPECT_EQ(d["lumari"]["video"]["loaded"], true);
  EXPECT_EQ(d["lumari"]["interstitial"]["loaded"], true);
  EXPECT_EQ(d["lumari"]["banner"]["shown"], true);
  EXPECT_EQ(d["vireo"]["ready"], true);
  // Every load asked with the two test devices.
  EXPECT_EQ(w.services().sim_lumari()->video()->last_request().test_devices.size(), 2u);
  EXPECT_EQ(w.services().sim_lumari()->video()->last_request().test_devices[0], "SIMULATOR");

  // Comparing the pointer from before the scene load with the one after it shows that the same
  // object lives on, rather than a new one having taken its place with its loads to do again.
  OrbelinSdk* before = OrbelinSdk::instance;
  w.engine->load_scene("empty");
  w.frames(2);
  EXPECT_EQ(OrbelinSdk::instance, before);
  EXPECT_TRUE(OrbelinSdk::instance->isOrbelinAdsVideoAvailable());
}

TEST(OrbelinSdk, FailedLoadsWriteTheNetworkMessage) {
  // The callback edits the simulator's settings before the start. All three ad kinds of the first
  // network are made unavailable, and the second network keeps its settings.
  ServicesWorld w(fixture_scene(false, false), [](json& s, json&) {
    for (const char* kind : {"video", "interstitial", "banner"}) s["lumari"][kind]["available"] = false;
  });
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  for (const char* line : {"HandleRewardBasedVideoFailedToLoad event received with message: No fill",
                           "HandleInterstitialFailedToLoad event received with message: No fill",
                           "HandleFailedToReceiveAd event received with message: No fill"})
    EXPECT_EQ(w.count(line), 1) << line;  // and nothing retries
  // Nothing has loaded at this point, so the call has to end in a log line.
  OrbelinSdk::instance->ShowInterstitial();
  EXPECT_TRUE(w.logged("Interstitial is not ready yet."));
}

TEST(OrbelinSdk, HandlersWriteTheirLines) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  // One frame is enough here, unlike the three seconds elsewhere, since the handlers are called
  // directly and need no loaded ad.
  w.frames(1);
  OrbelinSdk& s = *OrbelinSdk::instance;
  const eng::LumariEventArgs none;
  // Reported texts are data: control characters do not make extra lines.
  const eng::LumariAdFailedToLoadEventArgs fail{"net\nerror"};
  // A direct handler call and the exact text it must log. The calls capture the object and the
  // arguments by reference, so those locals have to outlive the table.
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  const std::vector<Case> cases = {
      {[&] { s.HandleAdLoaded(nullptr, none); }, "HandleAdLoaded event received."},
      {[&] { s.HandleAdOpened(nullptr, none); }, "HandleAdOpened event received"},
      {[&] { s.HandleAdFailedToLoad(nullptr, fail); },
       "HandleFailedToReceiveAd event received with message: net error"},
      {[&] { s.HandleAdClosed(nullptr, none); }, "HandleAdClosed event received"},
      {[&] { s.HandleAdLeftApplication(nullptr, none); }, "HandleAdLeftApplication event received"},
      {[&] { s.HandleInterstitialLoaded(nullptr, none); }, "HandleInterstitialLoaded event received."},
      {[&] { s.HandleInterstitialFailedToLoad(nullptr, fail); },
       "HandleInterstitialFailedToLoad event received with message: net error"},
      {[&] { s.HandleInterstitialOpened(nullptr, none); }, "HandleInterstitialOpened event received"},
      {[&] { s.HandleInterstitialClosed(nullptr, none); }, "HandleInterstitialClosed event received"},
      {[&] { s.HandleInterstitialLeftApplication(nullptr, none); }, "HandleInterstitialLeftApplication event received"},
      {[&] { s.HandleRewardBasedVideoLoaded(nullptr, none); }, "HandleRewardBasedVideoLoaded event received"},
      {[&] { s.HandleRewardBasedVideoFailedToLoad(nullptr, fail); },
       "HandleRewardBasedVideoFailedToLoad event received with message: net error"},
      {[&] { s.HandleRewardBasedVideoOpened(nullptr, none); }, "HandleRewardBasedVideoOpened event received"},
      {[&] { s.HandleRewardBasedVideoStarted(nullptr, none); }, "HandleRewardBasedVideoStarted event received"},
      {[&] {
         // The amount is written without needless decimals: 10.0 becomes "10", while the next
         // case's 2.5 stays "2.5".
         s.HandleRewardBasedVideoRewarded(nullptr, {10.0, "coins"});
       },
       "HandleRewardBasedVideoRewarded event received for 10 coins"},
      {[&] {
         s.HandleRewardBasedVideoRewarded(nullptr, {2.5, "gems"});
       },
       "HandleRewardBasedVideoRewarded event received for 2.5 gems"},
      {[&] { s.HandleRewardBasedVideoClosed(nullptr, none); }, "HandleRewardBasedVideoClosed event received"},
      {[&] { s.HandleRewardBasedVideoLeftApplication(nullptr, none); },
       "HandleRewardBasedVideoLeftApplication event received"},
  };
  for (const Case& c : cases) {
    // Throws away what was logged so far, so that the lines taken after the call are the handler's
    // own. No frame runs in between, so no load can add a line of its own.
    w.engine->log().take_new();
    c.call();
    const auto fresh = w.engine->log().take_new();
    // Also covers the failure cases, where "net\nerror" has to stay one entry with a space in
    // place of the line break.
    ASSERT_EQ(fresh.size(), 1u) << c.line;
    EXPECT_EQ(fresh[0].text, c.line);
  }
  // A reward that answers no video of ours earns nothing.
  EXPECT_EQ(field(w, "isVideoOver"), false);
}

TEST(OrbelinSdk, RewardComesBeforeCloseAndAnotherVideoLoads) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  // A plain show, with no purpose attached: the reward is logged, but there is nothing for it to
  // pay out.
  OrbelinSdk::instance->ShowOrbelinVideoAds();
  w.frames(2);
  EXPECT_EQ(w.dump()["ads"]["on_screen"], "lumari-video");
  EXPECT_EQ(w.dump()["ads"]["countdown"], "Reward in 5");
  // Long enough for the five-second reward countdown and for the close that follows it.
  w.seconds(8);
  const int opened = w.index_of("HandleRewardBasedVideoOpened event received");
  const int started = w.index_of("HandleRewardBasedVideoStarted event received");
  const int rewarded = w.index_of("HandleRewardBasedVideoRewarded event received for 10 coins");
  const int closed = w.index_of("HandleRewardBasedVideoClosed event received");
  // This one check covers all four lines: each later index must be greater than the one before it,
  // so a negative index for a missing line would fail the chain.
  ASSERT_GE(opened, 0);
  EXPECT_LT(opened, started);
  EXPECT_LT(started, rewarded);
  EXPECT_LT(rewarded, closed);
  EXPECT_EQ(w.dump()["ads"]["on_screen"], nullptr);
  w.seconds(2);
  // One load from the start and one after the close. A shown video is used up, so without the
  // second load there would be none left to offer.
  EXPECT_EQ(w.count("HandleRewardBasedVideoLoaded event received"), 2);
  EXPECT_EQ(w.dump()["ads"]["lumari"]["video"]["loaded"], true);
}

TEST(OrbelinSdk, InterstitialShowsClosesAndLoadsAgain) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  show_between_screens_advert();
  w.frames(2);
  EXPECT_EQ(w.dump()["ads"]["on_screen"], "lumari-interstitial");
  EXPECT_EQ(w.dump()["ads"]["countdown"], "Close in 3");
  // The back key cannot close it during its wait, and does not reach the scene.
  w.engine->input().press_back();
  w.frames(1);
  EXPECT_EQ(w.dump()["ads"]["on_screen"], "lumari-interstitial");
  // Just past the three-second wait, after which the close control accepts a press.
  w.seconds(3.2);
  // The position is 60 pixels in from the right edge of a 1280-pixel-wide screen, so x is 1220. It
  // has to change if the screen width or the control moves.
  w.engine->input().press_pointer({1280 - 60, 60});  // the close control
  w.frames(3);
  EXPECT_EQ(w.dump()["ads"]["on_screen"], nullptr);
  EXPECT_LT(w.index_of("HandleInterstitialOpened event received"),
            w.index_of("HandleInterstitialClosed event received"));
  w.seconds(1.5);
  // As with the video, the first load comes from the start and the second follows the close.
  EXPECT_EQ(w.count("HandleInterstitialLoaded event received."), 2);
  EXPECT_TRUE(OrbelinSdk::instance->IsReady());
}

namespace {

// From a crash with the video panel up: the watch press and the network's answer.
struct ContinueCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold no spaces
  // or punctuation that the test framework refuses.
  const char* name;
  const char* network;  // "lumari", "vireo", "none"
  const char* outcome;  // automation outcome, or "" for the default
  bool continues;
  const char* line;  // a line the case must write
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class ContinueFlow : public ::testing::TestWithParam<ContinueCase> {};

}  // namespace

// Runs one crash offer per case. Whatever the network answers, the panel must go and the purpose
// must be cleared; then either the ride runs on or the game-over screen comes up.
TEST_P(ContinueFlow, EndsTheOfferOnce) {
  const ContinueCase& c = GetParam();
  ServicesWorld w(fixture_scene(true, false));
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  // The second network is asked only when the first has no video, so reaching it, or reaching
  // neither, starts with taking the first one's video away.
  if (std::string(c.network) != "lumari") {
    ASSERT_EQ(w.cmd("ads lumari-video none"), "");
  }
  if (std::string(c.network) == "none") {
    ASSERT_EQ(w.cmd("ads vireo none"), "");
  }
  if (*c.outcome) {
    ASSERT_EQ(w.cmd(std::string("ads outcome ") + c.outcome), "");
  }
  Coin_Genrator* cg = Coin_Genrator::instance;
  ASSERT_NE(cg, nullptr);
  cg->deadValue = 1;  // as after a crash, with the offer shown
  cg->run = false;
  // The argument is the purpose of the video: 500 continues the ride, and 1000, used in the shop
  // tests, adds coins.
  OrbelinSdk::instance->ShowOrbelinVideoAdsToContinue(500);
  w.seconds(9);
  EXPECT_TRUE(w.logged(c.line)) << c.line;
  EXPECT_FALSE(w.engine->scene()->find("VideoPanel")->active_self());
  // Both members must be back at rest. A purpose or a finished mark left behind could be acted on
  // by the next video.
  EXPECT_EQ(field(w, "video"), 0);
  EXPECT_EQ(field(w, "isVideoOver"), false);
  if (c.continues) {
    EXPECT_EQ(cg->deadValue, 0);
    EXPECT_TRUE(cg->run);
  } else {
    // The game-over screen does not come at once after a refused offer, so more time has to pass
    // before looking for it.
    w.seconds(7);
    EXPECT_TRUE(w.engine->scene()->find("GameOver")->active_self());
    EXPECT_EQ(cg->deadValue, 1);
  }
  if (std::string(c.network) == "vireo") {
    // A lower bound, because the number of times the SDK asks during one offer is not fixed by
    // this test.
    EXPECT_GE(w.count("CheckAvailability..."), 1);
  }
  if (std::string(c.network) == "lumari") {
    // Holds for the early close as well: the next video is loaded whether or not the last one was
    // watched to its reward.
    EXPECT_EQ(w.count("HandleRewardBasedVideoLoaded event received"), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothNetworks, ContinueFlow,
    ::testing::Values(ContinueCase{"LumariWatched", "lumari", "", true, "HandleRewardBasedVideoClosed event received"},
                      ContinueCase{"LumariRewarded", "lumari", "rewarded", true,
                                   "HandleRewardBasedVideoRewarded event received for 10 coins"},
                      ContinueCase{"LumariClosedEarly", "lumari", "closed-early", false,
                                   "HandleRewardBasedVideoClosed event received"},
                      ContinueCase{"VireoFinished", "vireo", "finished", true, "The ad was successfully shown."},
                      ContinueCase{"VireoSkipped", "vireo", "skipped", false,
                                   "The ad was skipped before reaching the end."},
                      ContinueCase{"VireoFailed", "vireo", "failed", false, "The ad failed to be shown."},
                      ContinueCase{"NoVideo", "none", "", false, "Reward based video ad is not ready yet"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

namespace {

// Each case starts from 500 coins, so a paid video ends at 600 and an unpaid one at 500.
struct ShopCase {
  const char* name;
  const char* network;
  const char* outcome;
  std::int32_t coins_after;
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.name; }

class ShopFlow : public ::testing::TestWithParam<ShopCase> {};

}  // namespace

// Goes in through the shop's own button method rather than the SDK, so the path from press to
// network to stored coins and status label is covered as a whole.
TEST_P(ShopFlow, AddsExactlyOneHundredForAWatchedVideo) {
  const ShopCase& c = GetParam();
  ServicesWorld w(fixture_scene(false, true));
  w.engine->settings().write("stored_coins", 500);
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  if (std::string(c.network) == "vireo") {
    ASSERT_EQ(w.cmd("ads lumari-video none"), "");
  }
  ASSERT_EQ(w.cmd(std::string("ads outcome ") + c.outcome), "");
  eng::TextLabel* status = w.engine->scene()->find("Status")->get<eng::TextLabel>();
  // A copy of the text, taken before the press: an unpaid video must leave the label exactly as it
  // was, whatever it said.
  const std::string label_before = status->text;
  upgradeController::instance->PurchaseSamosa();
  w.seconds(9);
  EXPECT_EQ(w.engine->settings().read("stored_coins"), c.coins_after);
  EXPECT_EQ(status->text, c.coins_after == 600 ? std::string("You have 600 Samosa left") : label_before);
  EXPECT_EQ(field(w, "video"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothNetworks, ShopFlow,
                         ::testing::Values(ShopCase{"LumariRewarded", "lumari", "rewarded", 600},
                                           ShopCase{"LumariClosedEarly", "lumari", "closed-early", 500},
                                           ShopCase{"VireoFinished", "vireo", "finished", 600},
                                           ShopCase{"VireoSkipped", "vireo", "skipped", 500},
                                           ShopCase{"VireoFailed", "vireo", "failed", 500}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Guards against a reward mark that outlives its video. If the first video's mark were kept, the
// second, closed early, would still pay and leave 600 coins instead of 500.
TEST(OrbelinSdk, AnEarlierPlainRewardDoesNotPayForALaterEarlyClose) {
  ServicesWorld w(fixture_scene(false, true));
  w.engine->settings().write("stored_coins", 500);
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  OrbelinSdk::instance->ShowOrbelinVideoAds();  // a between-screens video, watched to its reward
  w.seconds(9);
  // Without a real reward first, the final check would pass and prove nothing.
  ASSERT_TRUE(w.logged("HandleRewardBasedVideoRewarded event received for 10 coins"));
  ASSERT_EQ(w.cmd("ads outcome closed-early"), "");
  OrbelinSdk::instance->ShowOrbelinVideoAdsToContinue(1000);
  w.seconds(4);
  EXPECT_EQ(w.engine->settings().read("stored_coins"), 500);
}

TEST(OrbelinSdk, APurposeWithNoVideoEndsAtOnceAndIsNotRunByALaterVideo) {
  ServicesWorld w(fixture_scene(false, true));
  w.engine->settings().write("stored_coins", 500);
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  ASSERT_EQ(w.cmd("ads lumari-video none"), "");
  ASSERT_EQ(w.cmd("ads vireo none"), "");
  OrbelinSdk::instance->ShowOrbelinVideoAdsToContinue(1000);
  // No frame runs between the call and these checks, so the refusal and the clearing of the
  // purpose must both happen inside the call itself.
  EXPECT_TRUE(w.logged("Reward based video ad is not ready yet"));
  EXPECT_EQ(field(w, "video"), 0);
  ASSERT_EQ(w.cmd("ads lumari-video ready"), "");
  w.frames(2);
  // This video is shown without a purpose. Had the refused 1000 been kept, watching it through
  // would raise the coins to 600.
  OrbelinSdk::instance->ShowOrbelinVideoAds();
  w.seconds(9);
  ASSERT_TRUE(w.logged("HandleRewardBasedVideoClosed event received"));
  EXPECT_EQ(w.engine->settings().read("stored_coins"), 500);
}

TEST(OrbelinSdk, ARewardForAShopThatHasGoneTouchesNothing) {
  ServicesWorld w(fixture_scene(false, false));  // no shop in the scene
  w.engine->settings().write("stored_coins", 500);
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  // The video is watched to its end, but there is no shop to receive the reward, so the purpose
  // ends with a log line and the stored coins stay put.
  OrbelinSdk::instance->ShowOrbelinVideoAdsToContinue(1000);
  w.seconds(9);
  EXPECT_TRUE(w.logged("PurchaseSamosaSuccessful: the shop has gone; no coins added"));
  EXPECT_EQ(w.engine->settings().read("stored_coins"), 500);
  EXPECT_EQ(field(w, "video"), 0);
}

TEST(OrbelinSdk, AContinueForARideThatHasGoneTouchesNothing) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  // The same for the ride: the purpose is met by a finished video, yet the scene has no ride to
  // set running again.
  OrbelinSdk::instance->ShowOrbelinVideoAdsToContinue(500);
  w.seconds(9);
  EXPECT_TRUE(w.logged("WatchVideoSuccesfull: the ride has gone; nothing to continue"));
}

TEST(OrbelinSdk, VireoIsAskedOnlyWhenTheFirstNetworkHasNoVideo) {
  ServicesWorld w(fixture_scene(false, false), [](json& s, json&) { s["vireo"]["rewarded_placement"] = false; });
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  EXPECT_TRUE(OrbelinSdk::instance->isOrbelinAdsVideoAvailable());
  // The second network logs this line when it is asked, so a count of zero shows that the first
  // network's video settled the question.
  EXPECT_EQ(w.count("CheckAvailability..."), 0);
  ASSERT_EQ(w.cmd("ads lumari-video none"), "");
  EXPECT_TRUE(OrbelinSdk::instance->isOrbelinAdsVideoAvailable());
  EXPECT_TRUE(OrbelinSdk::instance->isOrbelinAdsVideoAvailable());
  // One line for each of the two calls above: the answer is asked for anew and not remembered.
  EXPECT_EQ(w.count("CheckAvailability..."), 2);
  // Ready for its default placement but not for "rewardedVideo": nothing is shown.
  w.engine->log().take_new();
  OrbelinSdk::instance->ShowOrbelinVideoAds();
  w.frames(3);
  EXPECT_EQ(w.dump()["ads"]["on_screen"], nullptr);
  const auto fresh = w.engine->log().take_new();
  // Exactly one line means that the second network was asked once and that neither a result nor
  // the "not ready yet" message followed.
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].text, "CheckAvailability...");
}

TEST(OrbelinSdk, AnAdvertTakesThePressesAndTheBackKey) {
  ServicesWorld w(fixture_scene(false, false));
  ASSERT_EQ(w.start(), "");
  w.seconds(3);
  OrbelinSdk::instance->ShowOrbelinVideoAds();
  w.frames(2);
  // Both presses are queued before a single frame, so the advert has to take them in that frame;
  // the fire press must not reach the game even though the back key closes the video.
  w.engine->input().press_fire1();
  w.engine->input().press_back();  // closes the video early
  w.frames(1);
  EXPECT_FALSE(w.engine->input().fire1_down());
  EXPECT_EQ(w.dump()["ads"]["on_screen"], nullptr);
  // The close is reported to the handlers a little after the picture has gone, so a few more
  // frames run before the log is read.
  w.frames(3);
  EXPECT_TRUE(w.logged("HandleRewardBasedVideoClosed event received"));
  EXPECT_FALSE(w.logged("HandleRewardBasedVideoRewarded event received for 10 coins"));
}

TEST(OrbelinSdk, TwoRunsWithTheSameInputsGiveTheSameLog) {
  auto run = [] {
    ServicesWorld w(fixture_scene(true, false));
    // An ASSERT cannot be used here, because it returns without a value and this lambda returns
    // the log.
    EXPECT_EQ(w.start(), "");
    std::vector<std::string> out;
    for (int i = 0; i < 60 * 12; ++i) {
      // At sixty frames a second this is a little after three seconds, when the ads have loaded,
      // and it leaves 520 of the 720 frames for the video and what follows.
      if (i == 200) OrbelinSdk::instance->ShowOrbelinVideoAdsToContinue(500);
      w.frames(1);
      // The frame number goes in front of the text, so a line that comes one frame late fails the
      // comparison even if the order of the lines is the same.
      for (const auto& l : w.engine->log().take_new()) out.push_back(std::to_string(i) + " " + l.text);
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace test
