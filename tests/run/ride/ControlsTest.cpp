// The rider's controls (jump counting, the ground test, freezes, the
// parachute hold) and the road objects (speed bands, removal, restart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/RigidBody.h"
#include "run/ride/hanumn_run.h"
#include "tests/run/ride/RideFixture.h"

namespace test {
namespace {

// Drives a ride built by RideFixture with taps, touches and simulated time, then checks the
// rider's body, the press counter, the sounds and the road objects. Tests that need a special
// scene set fixture fields such as ground_line_y, distance_x or objects before start(), and
// advance the game afterwards with frame() and run_for(). The jump tests first let the rider
// settle for 0.3 or 0.5 s, because a press pushes only once the rider has stood on the ground.
// RoadSpeed needs no scene and checks the speed table directly.
struct Controls : RideFixture {
  eng::RigidBody& body() { return *find("Rider").get<eng::RigidBody>(); }
  int fingercount() {
    // Read through the class registry by field name and converted from its dumped value, so the
    // name registered for the field must stay "fingercount".
    return engine->registry().def<Hanuman_jump>().field("fingercount")->dump(&controls()).get<int>();
  }
  float vy() { return body().velocity().y; }
  // A push sets the vertical speed to that of a fresh jump, whatever it was.
  float fresh_jump_speed() { return Hanuman_jump::jump_impulse / body().mass; }
  // Meaningful only straight after tap(): once time runs on, gravity moves the speed away from the
  // jump's value.
  bool pushed() { return std::abs(vy() - fresh_jump_speed()) < 1e-3f; }
  int jump_sounds() {
    int n = 0;
    for (const auto& s : sounds()) n += s == "jump";
    return n;
  }
};

}  // namespace

TEST_F(Controls, TwoJumpsBeforeLandingThreeSounds) {
  start();
  run_for(0.3);
  EXPECT_EQ(controls().autojump, 1);
  // Called for its side effect: sounds played so far are dropped, so that jump_sounds() below
  // counts the three presses alone.
  sounds();
  struct Press {
    double then_wait;
    bool push;
    int count;
  };
  // The third press comes 0.25 + 0.15 = 0.4 s after the first, still in the air: it is counted and
  // heard but gives no push.
  const Press presses[] = {{0.25, true, 1}, {0.15, true, 2}, {0.1, false, 3}};
  for (const Press& p : presses) {
    tap();
    EXPECT_EQ(pushed(), p.push) << "press " << p.count;
    EXPECT_EQ(fingercount(), p.count);
    run_for(p.then_wait);
  }
  EXPECT_EQ(jump_sounds(), 3);
  run_for(3);  // lands
  EXPECT_EQ(fingercount(), 0);
  EXPECT_TRUE(shown("Colider"));
  tap();
  EXPECT_TRUE(pushed());
}

// Frames come every 1/60 s and physics steps every 0.02 s, so where a tap
// falls in that six-frame cycle decides whether the frame after it has a step.
// Whatever the phase, the third press before landing never pushes and a double
// jump peaks at the same height.
TEST_F(Controls, TapPhasesNeverGiveAThirdPush) {
  struct Case {
    int gap;  // frames between the presses
  };
  // Gaps of 30 and 18 frames are multiples of the six-frame cycle, so all three presses share one
  // phase; 45 and 40 leave remainders of 3 and 4, so the phase shifts from press to press.
  const Case gaps[] = {{30}, {18}, {45}, {40}};
  for (const Case& c : gaps) {
    float first_apex = 0;
    for (int phase = 0; phase < 6; ++phase) {
      SCOPED_TRACE("gap " + std::to_string(c.gap) + " phase " + std::to_string(phase));
      start();
      run_for(0.5);
      for (int i = 0; i < phase; ++i) frame();
      const float rest = find("Rider").position().y;
      float apex = rest;
      int pushes = 0, landings_in_the_air = 0;
      for (int press = 1; press <= 3; ++press) {
        tap();
        pushes += pushed();
        EXPECT_EQ(fingercount(), press);
        // Counting starts at 1 because the tap stands for the gap's first frame.
        for (int i = 1; i < c.gap; ++i) {
          frame();
          apex = std::max(apex, find("Rider").position().y);
          // A count below the current press number means it was reset in mid-flight, which would
          // allow a third push.
          landings_in_the_air += fingercount() < press;
        }
      }
      EXPECT_EQ(pushes, 2);
      EXPECT_EQ(landings_in_the_air, 0);
      run_for(3);  // down again
      apex = std::max(apex, find("Rider").position().y);
      EXPECT_EQ(fingercount(), 0);
      // Phase 0 sets the height that the other five phases of this gap are compared with.
      if (phase == 0) first_apex = apex;
      EXPECT_NEAR(apex, first_apex, 0.05);
      EXPECT_GT(apex - rest, 1.5f * Hanuman_jump::jump_impulse * Hanuman_jump::jump_impulse / (2 * 9.81f * body().mass))
          << "two jumps' height";
    }
  }
}

// The press is still heard, but autojump stays 0 and neither the body nor the "changeplayer"
// animation flag reacts.
TEST_F(Controls, NoPushBeforeTheRiderHasStoodOnTheGround) {
  ground_line_y = -50;  // never on the ground
  start();
  sounds();
  tap();
  EXPECT_EQ(controls().autojump, 0);
  EXPECT_FALSE(pushed());
  EXPECT_EQ(jump_sounds(), 1);
  EXPECT_FALSE(find("Rider").get<eng::Animator>()->get_bool("changeplayer"));
}

TEST_F(Controls, BodyFreezesWhileTheRideStands) {
  start();
  run_for(0.3);
  EXPECT_EQ(body().constraints & eng::RigidBody::position_y, 0);
  rider().run = false;
  frame();
  EXPECT_EQ(body().constraints, eng::RigidBody::all);
  rider().run = true;
  frame();
  // While riding, only the vertical position is free: the road moves, not the rider's x.
  EXPECT_EQ(body().constraints, eng::RigidBody::position_x | eng::RigidBody::rotation);
}

// The tap during the hold is heard but must not lift the rider, whose height may change by 0.01 at
// most.
TEST_F(Controls, ParachuteOnTheGroundHoldsTheRiderUntilItsCountdownEnds) {
  start();
  run_for(0.3);
  const float y = find("Rider").position().y;
  touch("parashoot");
  EXPECT_TRUE(shown("Parachute"));
  frame();
  EXPECT_FALSE(shown("Parachute"));  // hidden again by the landing step
  EXPECT_EQ(body().constraints, eng::RigidBody::all);
  sounds();
  tap();
  run_for(0.5);
  EXPECT_EQ(jump_sounds(), 1);
  EXPECT_NEAR(find("Rider").position().y, y, 0.01);
  EXPECT_EQ(body().constraints, eng::RigidBody::all);
  run_for(base_duration);  // the parachute countdown runs out
  EXPECT_FALSE(rider().parashootfly);
  EXPECT_EQ(body().constraints & eng::RigidBody::position_y, 0);
}

TEST_F(Controls, UnfreezeAndTheUnusedHoldRoutine) {
  start();
  run_for(0.3);
  rider().parashootfly = true;
  controls().unfreezparashoot();
  EXPECT_FALSE(rider().parashootfly);
  EXPECT_EQ(body().constraints & eng::RigidBody::position_y, 0);
  rider().parashootfly = true;
  controls().start(controls().waitforparashoot());
  // No frame has run since start(), so the routine must freeze the body before its first wait.
  EXPECT_EQ(body().constraints, eng::RigidBody::all);
  run_for(6.05);
  EXPECT_FALSE(rider().parashootfly);
}

TEST(RoadSpeed, Bands) {
  struct Case {
    std::int32_t distance;
    float speed;
  };
  // Both sides of each border are listed, as a band includes its lower limit: 299 gives 8, 300
  // gives 9. Negative distances take the lowest speed, and the last step goes from 13 straight to
  // 15.
  const Case cases[] = {{-5, 8},    {0, 8},     {299, 8},   {300, 9},   {599, 9},
                        {600, 10},  {899, 10},  {900, 11},  {1499, 11}, {1500, 12},
                        {2499, 12}, {2500, 13}, {3999, 13}, {4000, 15}, {2147483647, 15}};
  for (const Case& c : cases) EXPECT_EQ(hanumn_run::road_speed(c.distance), c.speed) << c.distance;
}

TEST_F(Controls, RoadObjectsRunLeftWhileTheRideMoves) {
  // Puts the ride in the band that starts at 2500, so one second moves the road 13 units.
  distance_x = -2500;
  objects.push_back(object("Road", {5, 0}, json::array({{{"class", "hanumn_run"}}})));
  start();
  const float x0 = find("Road").position().x;
  run_for(1);
  EXPECT_NEAR(find("Road").position().x, x0 - 13, 0.05);
  rider().run = false;
  run_for(1);
  EXPECT_NEAR(find("Road").position().x, x0 - 13, 0.05);
  rider().run = true;
  find("Distance").destroy();  // no distance counter: the top speed
  // Lets the loss of the counter take effect before x1 is read, so the next second is measured
  // wholly at speed 15.
  frame();
  const float x1 = find("Road").position().x;
  run_for(1);
  EXPECT_NEAR(find("Road").position().x, x1 - 15, 0.05);
  EXPECT_EQ(hanumn_run::instance->speed, 15);
}

TEST_F(Controls, RoadObjectLeavesAtTheRemover) {
  objects.push_back(object("Road", {5, 0}, json::array({{{"class", "hanumn_run"}}})));
  start();
  eng::GameObject& road = find("Road");
  eng::GameObject& other = scene().create_object("x", "dead", nullptr);
  // The handler is called directly, so no collision has to be staged; only the "enemy_des" object
  // may remove the road.
  road.get<hanumn_run>()->on_trigger(other);
  EXPECT_FALSE(road.destroyed());
  eng::GameObject& remover = scene().create_object("remover", "enemy_des", nullptr);
  road.get<hanumn_run>()->on_trigger(remover);
  EXPECT_TRUE(road.destroyed());
}

TEST_F(Controls, RestartWithoutAdvertReloadsThroughTheLoadingScreen) {
  objects.push_back(object("Road", {5, 0}, json::array({{{"class", "hanumn_run"}}})));
  start();
  // Time is stopped first so that the return to scale 1 can be seen as Restart()'s own work; the
  // scene is checked a frame later.
  engine->time().set_scale(0);
  find("Road").get<hanumn_run>()->Restart();
  EXPECT_EQ(engine->time().scale(), 1);
  EXPECT_EQ(sounds(), std::vector<std::string>{"btnclick"});
  frame();
  EXPECT_EQ(scene().name(), "wait");
}

}  // namespace test
