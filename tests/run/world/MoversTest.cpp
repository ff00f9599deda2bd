// The scrolling world: the speed schedule at its band edges, each mover's step
// with the ride moving and stopped, the wrap limits of the repeating layers
// and the removal of one-way movers at the remover.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "run/world/Enemyrun.h"
#include "run/world/SpeedSchedule.h"
#include "run/world/ladulalRun.h"
#include "run/world/moreObstacle.h"
#include "tests/run/world/WorldFixture.h"

namespace test {
namespace {

using world::SpeedColumn;

// One row of expected results: at the distance start, the speed in each of the four columns of the
// schedule. The tests feed start to the schedule or to the scene and compare against the other
// fields.
struct Band {
  std::int32_t start;
  float foreground, far_city, obstacle, oncoming;
};

// At each band edge, just below it and just above it.
const Band bands[] = {
    {-50, 3, 1.0f, 8, 12},         {0, 3, 1.0f, 8, 12},      {299, 3, 1.0f, 8, 12},    {300, 4, 1.25f, 9, 13},
    {301, 4, 1.25f, 9, 13},        {599, 4, 1.25f, 9, 13},   {600, 5, 1.5f, 10, 14},   {899, 5, 1.5f, 10, 14},
    {900, 6, 1.75f, 11, 15},       {1499, 6, 1.75f, 11, 15}, {1500, 7, 2.0f, 12, 16},  {2499, 7, 2.0f, 12, 16},
    {2500, 8, 2.25f, 13, 17},      {3999, 8, 2.25f, 13, 17}, {4000, 10, 2.5f, 15, 19}, {4001, 10, 2.5f, 15, 19},
    {INT32_MAX, 10, 2.5f, 15, 19},
};

}  // namespace

// Speeds are compared exactly, with no tolerance. A band includes its lower bound and ends one
// below the next: 299 still gives a foreground speed of 3, while 300 already gives 4. The first
// and last rows check that a negative distance gets the lowest band and INT32_MAX the highest.
TEST(SpeedSchedule, BandsHoldTheirLowerBound) {
  for (const Band& b : bands) {
    SCOPED_TRACE(b.start);
    EXPECT_EQ(world::scheduled_speed(SpeedColumn::foreground, b.start), b.foreground);
    EXPECT_EQ(world::scheduled_speed(SpeedColumn::far_city, b.start), b.far_city);
    EXPECT_EQ(world::scheduled_speed(SpeedColumn::obstacle, b.start), b.obstacle);
    EXPECT_EQ(world::scheduled_speed(SpeedColumn::oncoming, b.start), b.oncoming);
  }
}

namespace {

struct Movers : test::WorldFixture {
  void add_movers() {
    objects.push_back(object("Fore", {0, 0}, json::array({{{"class", "forGroundMove"}}})));
    objects.push_back(object("Boards", {0, 1}, json::array({{{"class", "BillBoardMove"}}})));
    objects.push_back(object("City", {0, 2}, json::array({{{"class", "move"}}})));
    objects.push_back(object("Road", {0, -3}, json::array({{{"class", "regenratelayer"}}})));
    objects.push_back(object("Cone", {5, -3}, json::array({{{"class", "moreObstacle"}}})));
    objects.push_back(object("Oncoming", {5, -2}, json::array({{{"class", "Enemyrun"}}})));
    objects.push_back(object("Thief", {0, -4}, json::array({{{"class", "thiefrun"}, {"speed", 2.0}}})));
    objects.push_back(object("Runner", {-13, -3}, json::array({{{"class", "ladulalRun"}, {"speed", 3.5}}})));
    objects.push_back(object("Wheel", {0, 0}));
    objects.push_back(
        object("Spinner", {0, 0}, json::array({{{"class", "rotate"}, {"obj", "Wheel"}, {"speed", -720.0}}})));
  }
  float x(const char* name) { return find(name).position().x; }
};

}  // namespace

TEST_F(Movers, EachMoverStepsAtItsScheduledSpeed) {
  for (const Band& b : {bands[2], bands[3], bands[13], bands[14]}) {
    SCOPED_TRACE(b.start);
    objects = json::array();
    add_movers();
    start(b.start);
    const float fore = x("Fore"), boards = x("Boards"), city = x("City"), cone = x("Cone"), oncoming = x("Oncoming");
    const float thief = x("Thief");
    frame(0.25);
    EXPECT_FLOAT_EQ(fore - x("Fore"), b.foreground * 0.25f);
    EXPECT_FLOAT_EQ(boards - x("Boards"), b.foreground * 0.25f);
    EXPECT_FLOAT_EQ(city - x("City"), b.far_city * 0.25f);
    EXPECT_FLOAT_EQ(cone - x("Cone"), b.obstacle * 0.25f);
    EXPECT_FLOAT_EQ(oncoming - x("Oncoming"), b.oncoming * 0.25f);
    EXPECT_FLOAT_EQ(x("Thief") - thief, 2 * 0.25f);
    EXPECT_FLOAT_EQ(x("Road"), 0.0f);   // regenratelayer moves nothing itself
    EXPECT_FLOAT_EQ(x("Runner"), -13);  // still until the crash sequence sets it off
  }
}

TEST_F(Movers, StoppedRideHoldsTheStreetButNotTheRunnerOrTheWheel) {
  add_movers();
  start(4000);
  frame(0.25);  // one moving frame at the top band
  rider().run = false;
  // The runner has its own flag and needs it set here; the run flag does not hold it back.
  ladulalRun::instance->laddulalRun = true;
  const float fore = x("Fore"), city = x("City"), cone = x("Cone"), oncoming = x("Oncoming"), thief = x("Thief");
  const float wheel = find("Wheel").rotation();
  frame(0.5);
  EXPECT_EQ(x("Fore"), fore);
  EXPECT_EQ(x("City"), city);
  EXPECT_EQ(x("Cone"), cone);
  EXPECT_EQ(x("Oncoming"), oncoming);
  EXPECT_EQ(x("Thief"), thief);
  EXPECT_FLOAT_EQ(x("Runner"), -13 + 3.5f * 0.5f);
  // -720 degrees per second over 0.5 s is one full turn backwards. The rotation accumulates
  // instead of being reduced to one turn, so the difference shows.
  EXPECT_FLOAT_EQ(find("Wheel").rotation(), wheel - 360.0f);
  // A stopped ride leaves the stored speeds at their top band values; just the movement is held.
  EXPECT_FLOAT_EQ(find("Cone").get<moreObstacle>()->current_speed(), 15.0f);
  EXPECT_FLOAT_EQ(find("Oncoming").get<Enemyrun>()->speed, 19.0f);

  // Time scale 0 holds everything, the runner and the wheel included.
  rider().run = true;
  // The run flag is true again, so the zero scale alone must hold Fore.
  engine->time().set_scale(0);
  const float runner = x("Runner");
  frame(0.5);
  EXPECT_EQ(x("Fore"), fore);
  EXPECT_EQ(x("Runner"), runner);
  EXPECT_FLOAT_EQ(find("Wheel").rotation(), wheel - 360.0f);
}

TEST_F(Movers, OncomingKeepsItsLocalHeight) {
  add_movers();
  start(0);
  eng::GameObject& o = find("Oncoming");
  const float x0 = o.local_position().x;
  // The next frame must put y back to -2 and z to 0, while x continues from x0 by 12 * 0.25 = 3.
  o.set_local_position({x0, 3.0f, 1.0f});  // pushed by something else
  frame(0.25);
  EXPECT_FLOAT_EQ(o.local_position().y, -2.0f);
  EXPECT_FLOAT_EQ(o.local_position().z, 0.0f);
  EXPECT_FLOAT_EQ(o.local_position().x, x0 - 12 * 0.25f);
}

// Wraps are tested under time scale 0, so the layer sits exactly where it is put.
TEST_F(Movers, LayersWrapOnlyStrictlyBelowTheirLimit) {
  struct Case {
    const char* name;
    float limit;
    float start_y;
  };
  // Each start_y repeats the height given in add_movers(), because a wrap also restores y.
  const Case cases[] = {{"Fore", -25.9f, 0}, {"Boards", -12.9f, 1}, {"City", -25.83f, 2}, {"Road", -27.5f, -3}};
  add_movers();
  start(0);
  engine->time().set_scale(0);
  for (const Case& c : cases) {
    for (const float offset : {0.0f, -0.01f, 0.01f}) {
      SCOPED_TRACE(std::string(c.name) + " offset " + std::to_string(offset));
      eng::GameObject& o = find(c.name);
      // The shifted y and z reveal a wrap that resets x alone. Fore put at (-25.91, 0.5, 0.25)
      // must return to (0, 0, 0), but at exactly -25.9 it stays.
      o.set_position({c.limit + offset, c.start_y + 0.5f, 0.25f});
      frame();
      if (offset < 0) {
        EXPECT_EQ(o.position().x, 0.0f);
        EXPECT_EQ(o.position().y, c.start_y);
        EXPECT_EQ(o.position().z, 0.0f);
      } else {
        EXPECT_EQ(o.position().x, c.limit + offset);
      }
    }
  }
  // regenratelayer wraps whatever the run flag.
  rider().run = false;
  find("Road").set_position({-28, -3, 0});
  frame();
  EXPECT_EQ(find("Road").position().x, 0.0f);
}

TEST_F(Movers, OneWayMoversLeaveAtTheRemover) {
  json remover = object("Remover", {-26, 0}, json::array({{{"class", "BoxCollider"}, {"size", {1, 40}}}}), "enemy_des");
  objects.push_back(remover);
  objects.push_back(object(
      "Cone", {-23, -3}, json::array({{{"class", "moreObstacle"}}, {{"class", "BoxCollider"}, {"size", {0.8, 0.9}}}})));
  objects.push_back(object("Oncoming", {-23, -2},
                           json::array({{{"class", "Enemyrun"}}, {{"class", "BoxCollider"}, {"size", {1.5, 1.5}}}})));
  objects.push_back(object("Fore", {0, 0}, json::array({{{"class", "forGroundMove"}}})));
  objects.push_back(object("Piece", {-23, 0},
                           json::array({{{"class", "bybydestroyScript"}},
                                        {{"class", "BoxCollider"}, {"trigger", true}, {"size", {2, 2}}}})));
  objects.push_back(object("Thief", {-29, 4},
                           json::array({{{"class", "thiefrun"}, {"speed", 4.0}},
                                        {{"class", "BoxCollider"}, {"trigger", true}, {"size", {1, 1}}}})));
  start(0);
  const std::size_t before = scene().live_objects();
  run_for(2.0, test::frame_dt);
  for (const char* name : {"Cone", "Oncoming", "Piece", "Thief"}) EXPECT_EQ(copies(name), 0) << name;
  EXPECT_EQ(scene().live_objects(), before - 4);
  EXPECT_NE(scene().find("Fore"), nullptr);
}

}  // namespace test
