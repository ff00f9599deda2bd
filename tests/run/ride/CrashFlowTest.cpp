// The crash flow: spare lives, paid continues, the countdown bar, the
// game-over sequence and the best distance, and the guards around them
// (one crash at a time, the obstacle disarmed on resume, a watch press with
// no video to show). This scene has no ad mediation, so no video is ready.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/physics/Collider.h"
#include "run/ride/Continuefromhereprogressbar.h"
#include "run/world/ladulalRun.h"
#include "tests/run/ride/RideFixture.h"

namespace test {
namespace {

// Drives the rider through crashes in the small scene of RideFixture and checks each stage by its
// panels, labels, sounds and saved values. A case sets its saved values and scene fields first,
// because start() builds the scene from them. A crash then stops the ride for the one-second show.
// After it the ride resumes on a spare life, waits on a paid offer, or enters the game-over
// sequence. Time moves only through the frames a test runs, so the waits add up exactly from one
// step to the next.
constexpr double show_seconds = 1.0;
constexpr double game_over_seconds = 6.6;

struct CrashFlow : RideFixture {
  void start_with_coins(int coins) {
    // Replaces the whole list of saved values. It must be set before start(), which writes the
    // list to the store ahead of the scene.
    saved_before = {{"stored_coins", coins}};
    start();
  }
  // Crashes and runs the one-second show (and a frame for the decision).
  void crash_and_show() {
    crash();
    // The extra 0.05 s is three frames past the end of the show, so an offer's countdown has
    // already begun when this returns.
    run_for(show_seconds + 0.05);
  }
  // Ends this ride and forgets every saved value, for the next case of a table.
  void forget() {
    // The engine goes before the directory it runs from. saved_before and the scene fields survive
    // this call, so a table whose cases differ in them must set them again.
    engine.reset();
    std::filesystem::remove_all(dir.data());
    std::filesystem::create_directories(dir.data());
  }
  // Both halves matter: a crash clears run and sets deadValue to 1, and a resumed ride must have
  // undone both.
  bool riding() { return rider().run && rider().deadValue == 0; }
  bool game_over_after_sequence() {
    // An early panel counts as a failure, so this can be called once per ride, right when the
    // sequence starts.
    if (shown("GameOver")) return false;  // not before its end
    run_for(game_over_seconds + 0.05);
    return shown("GameOver");
  }
};

}  // namespace

TEST_F(CrashFlow, FirstCrashWithoutEnoughCoinsEndsTheRide) {
  // The distance is the negated x, so -42 reads as 42 meters. The balance of 499 is one short of
  // the first price, yet the price label and the crash count are still updated.
  distance_x = -42;
  start_with_coins(499);
  crash_and_show();
  EXPECT_EQ(text("Price"), "500 Rs.");
  EXPECT_EQ(store().read("chance"), 1);
  EXPECT_FALSE(shown("Continue"));
  EXPECT_FALSE(shown("Video"));
  EXPECT_TRUE(game_over_after_sequence());
  EXPECT_FALSE(rider().run);
  EXPECT_EQ(text("Covered"), "Current Distance: 42");
  EXPECT_EQ(text("Collected"), "Rs. : 0");
  EXPECT_EQ(text("Best"), "Highest Distance: 42");
  EXPECT_EQ(store().read("HighestDistance"), 42);
}

TEST_F(CrashFlow, PaidContinuesThenTheSecondCrashFallsShort) {
  start_with_coins(500);
  crash();
  EXPECT_EQ(rider().deadValue, 1);
  EXPECT_FALSE(rider().run);
  EXPECT_TRUE(find("Overlay").get<eng::Image>()->enabled);
  run_for(show_seconds + 0.05);
  EXPECT_FALSE(find("Overlay").get<eng::Image>()->enabled);
  EXPECT_TRUE(shown("Continue"));
  EXPECT_FALSE(rider().run);
  // Reading the sounds also empties the list, so the next check hears the button click alone.
  sounds();
  rider().Go();
  EXPECT_EQ(sounds(), std::vector<std::string>{"btnclick"});
  EXPECT_EQ(store().read("stored_coins"), 0);
  EXPECT_EQ(text("CoinLabel"), "0");
  EXPECT_FALSE(shown("Continue"));
  EXPECT_TRUE(riding());

  // The first continue took all 500 coins, so nothing is left towards the second price of 1000.
  crash_and_show();
  EXPECT_EQ(text("Price"), "1000 Rs.");
  EXPECT_FALSE(shown("Continue"));
  EXPECT_TRUE(game_over_after_sequence());
}

TEST_F(CrashFlow, PricePerCrashAndNoPaidContinueFromTheThird) {
  start_with_coins(5000);
  struct Expect {
    const char* price;
    bool offered;
    int balance_after_go;
  };
  // 5000 - 500 = 4500, then 4500 - 1000 = 3500. The third crash makes no offer although 3500 would
  // cover the price, so the count of crashes decides here, not the balance.
  const Expect crashes[] = {{"500 Rs.", true, 4500}, {"1000 Rs.", true, 3500}, {"1000 Rs.", false, 3500}};
  for (const Expect& e : crashes) {
    crash_and_show();
    EXPECT_EQ(text("Price"), e.price);
    EXPECT_EQ(shown("Continue"), e.offered);
    if (e.offered) {
      rider().Go();
      EXPECT_TRUE(riding());
    }
    EXPECT_EQ(store().read("stored_coins"), e.balance_after_go);
  }
  EXPECT_EQ(store().read("chance"), 3);
  EXPECT_TRUE(game_over_after_sequence());
}

TEST_F(CrashFlow, SpareLivesAreSpentWhenNoVideoIsReady) {
  start();
  touch("diamond");
  touch("diamond");
  crash_and_show();
  // The ride resumes by itself at the end of the show, without Go(). One crash uses up both
  // diamonds, and it leaves the saved crash count at 0.
  EXPECT_TRUE(riding());
  EXPECT_EQ(rider().diamondLife, 0);
  EXPECT_FALSE(rider().diamondVisible);
  EXPECT_FALSE(shown("Blink"));
  EXPECT_EQ(store().read("chance"), 0);
  EXPECT_TRUE(find("Rider").get<eng::Animator>()->get_bool("changeplayer"));
}

TEST_F(CrashFlow, CountdownBarRunsOut) {
  countdown_speed = 50;  // 2 seconds
  start_with_coins(600);
  crash_and_show();
  ASSERT_TRUE(shown("Continue"));
  run_for(1.0);
  // The bar has run for about 1.05 s at 50 per second, which is some 52 of 100 and within the
  // tolerance. The next 1.1 s carry it past its 2 seconds.
  EXPECT_NEAR(find("CountdownBar").get<eng::Image>()->fill, 0.5, 0.03);
  sounds();
  run_for(1.1);
  EXPECT_FALSE(shown("Continue"));
  EXPECT_EQ(sounds(), std::vector<std::string>{"failed"});
  EXPECT_TRUE(game_over_after_sequence());
  EXPECT_EQ(store().read("stored_coins"), 600);
}

TEST_F(CrashFlow, SecondOfferCountsOnFromTheFirst) {
  countdown_speed = 50;
  // 1500 covers both prices, 500 and then 1000, so the second crash also gets an offer.
  start_with_coins(1500);
  crash_and_show();
  run_for(1.5);  // about 75 of 100
  const float at_go = Continuefromhereprogressbar::instance->currentAmount;
  rider().Go();
  crash_and_show();
  ASSERT_TRUE(shown("Continue"));
  EXPECT_NEAR(Continuefromhereprogressbar::instance->currentAmount, at_go, 3);
  // The first offer left about 77, and the second adds about 2 before this line and 30 during it,
  // which passes 100. A bar that started over would stand near 32 and the panel would still be
  // shown.
  run_for(0.6);
  EXPECT_FALSE(shown("Continue"));
}

TEST_F(CrashFlow, BestDistanceOnlyWhenBeaten) {
  struct Case {
    int stored;  // -1: no best distance yet
    int distance;
    int best;
  };
  // Covers no saved best with and without distance, then a ride below, equal to and above the
  // saved best.
  const Case cases[] = {{-1, 0, 0}, {-1, 17, 17}, {50, 30, 50}, {50, 50, 50}, {50, 80, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", distance " + std::to_string(c.distance));
    distance_x = static_cast<float>(-c.distance);
    saved_before.clear();
    if (c.stored >= 0) saved_before = {{"HighestDistance", c.stored}};
    start();
    // Starts the game-over sequence directly, with no crash show or offer before it.
    rider().crashedcall();
    run_for(game_over_seconds + 0.05);
    EXPECT_TRUE(shown("GameOver"));
    EXPECT_EQ(store().read("HighestDistance"), c.best);
    EXPECT_EQ(text("Best"), "Highest Distance: " + std::to_string(c.best));
    forget();
  }
}

TEST_F(CrashFlow, GameOverSequenceSteps) {
  objects.push_back(
      object("Runner", {-9, 0}, json::array({{{"class", "ladulalRun"}, {"speed", 1.0}}, {{"class", "Animator"}}})));
  start();
  rider().crashedcall();
  run_for(0.15);
  EXPECT_TRUE(find("Rider").get<eng::Animator>()->get_bool("crashed"));
  // The rider started at x -6 and has been moved to the x of PlayerPos, -3.
  EXPECT_NEAR(find("Rider").position().x, -3, 0.01);
  EXPECT_FALSE(rider().run);
  EXPECT_TRUE(ladulalRun::instance->laddulalRun);
  run_for(2.0);
  EXPECT_FALSE(ladulalRun::instance->laddulalRun);
  run_for(1.0);
  EXPECT_TRUE(find("Rider").get<eng::Animator>()->get_bool("cycleani"));
  EXPECT_TRUE(find("Runner").get<eng::Animator>()->get_bool("withpolice"));
  run_for(1.0);
  EXPECT_TRUE(ladulalRun::instance->laddulalRun);
  sounds();
  // 0.15 + 2 + 1 + 1 + 2.5 = 6.65 s since the call, just past the 6.6 s of the sequence. Moving
  // one wait shifts all later checks.
  run_for(2.5);
  EXPECT_TRUE(shown("GameOver"));
  EXPECT_EQ(sounds(), std::vector<std::string>{"stop:Theme"});
}

// Mends around the flow.

TEST_F(CrashFlow, OneCrashAtATime) {
  start_with_coins(5000);
  eng::GameObject& a = obstacle();
  eng::GameObject& b = obstacle("dead1");
  sounds();
  rider().on_collision(a);
  rider().on_collision(b);  // same step, second collider or second obstacle
  // One pair of sounds for two collisions shows that the second was ignored.
  EXPECT_EQ(sounds(), (std::vector<std::string>{"death", "failed"}));
  run_for(0.5);
  rider().on_collision(a);  // during the show
  rider().callDead();       // the obstacle scroller, during the show
  // 0.5 + 0.6 s passes the end of the show, so the next calls meet the open offer, which 5000
  // coins guarantee.
  run_for(0.6);
  EXPECT_EQ(store().read("chance"), 1);
  rider().on_collision(obstacle());  // during the offer
  rider().callDead();
  EXPECT_EQ(store().read("chance"), 1);
  EXPECT_TRUE(sounds().empty());
  rider().Exit();
  run_for(0.5);
  rider().on_collision(obstacle());  // during the game-over sequence
  rider().callDead();
  rider().crashedcall();
  EXPECT_EQ(store().read("chance"), 1);
  EXPECT_TRUE(sounds() == std::vector<std::string>{"btnclick"});
  run_for(game_over_seconds);
  EXPECT_TRUE(shown("GameOver"));
}

TEST_F(CrashFlow, InvincibleRiderIgnoresObstacles) {
  start();
  touch("invinsible");
  crash();
  rider().on_collision(obstacle("dead1"));
  EXPECT_EQ(rider().deadValue, 0);
  EXPECT_TRUE(rider().run);
}

TEST_F(CrashFlow, ObstacleThatStoppedTheRideIsDisarmedOnResume) {
  struct Resume {
    const char* how;
    int coins;
    bool diamond;
  };
  for (const Resume r : {Resume{"paid", 500, false}, Resume{"spare life", 0, true}}) {
    SCOPED_TRACE(r.how);
    start_with_coins(r.coins);
    if (r.diamond) touch("diamond");
    eng::GameObject& o = obstacle();
    auto& solid = o.add<eng::BoxCollider>();
    auto& sensor = o.add<eng::BoxCollider>();
    // Only the solid collider is expected to go off on resume; the trigger on the same obstacle
    // must stay enabled.
    sensor.trigger = true;
    frame();
    rider().on_collision(o);
    run_for(0.5);
    EXPECT_TRUE(solid.enabled);  // still armed while the ride stands
    // Completes the same 1.05 s as crash_and_show(). The spare life then resumes the ride alone,
    // while the paid case needs Go().
    run_for(show_seconds - 0.5 + 0.05);
    if (!r.diamond) rider().Go();
    EXPECT_TRUE(riding());
    EXPECT_FALSE(solid.enabled);
    EXPECT_TRUE(sensor.enabled);
    forget();
  }
}

TEST_F(CrashFlow, WatchPressWithNoVideoEndsTheOffer) {
  start();
  crash();
  find("Video").set_active(true);  // as if offered, then the video went away
  // Pressed before any of the show has run. The panel must come within 6.65 s, less than the show
  // and sequence together (7.6 s), so the sequence has to start at the press.
  rider().WatchVideo();
  EXPECT_FALSE(shown("Video"));
  EXPECT_TRUE(game_over_after_sequence());
}

TEST_F(CrashFlow, DeclineButtons) {
  for (const char* button : {"Exit", "noContinue"}) {
    SCOPED_TRACE(button);
    start_with_coins(500);
    crash_and_show();
    ASSERT_TRUE(shown("Continue"));
    // Exit() must bring a stopped clock back to scale 1 itself. For noContinue() the test restores
    // the scale, since the sequence that follows needs running time.
    engine->time().set_scale(0);
    if (std::string(button) == "Exit") {
      rider().Exit();
      EXPECT_EQ(engine->time().scale(), 1);
    } else {
      engine->time().set_scale(1);
      rider().noContinue();
    }
    EXPECT_FALSE(shown("Continue"));
    EXPECT_TRUE(game_over_after_sequence());
    EXPECT_EQ(store().read("stored_coins"), 500);
    forget();
  }
}

TEST_F(CrashFlow, RiderCannotJumpOrPushWhileCrashed) {
  start();
  // A rider at rest on the floor makes the crash, not being in the air, the reason the jump is
  // refused.
  run_for(0.5);  // settle on the floor
  crash();
  sounds();
  tap();
  EXPECT_FALSE(controls().jump);
  EXPECT_FALSE(find("Rider").get<eng::Animator>()->get_bool("changeplayer"));
  EXPECT_TRUE(sounds().empty());
}

}  // namespace test
