// The spawner: when each routine places its copies and where, the power-up
// conditions per index, the alternation of the scenery pieces, empty arrays,
// and the pause (by the back key, or by the player leaving the game) with its
// resume.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "run/world/Enemy.h"
#include "run/world/megnet.h"
#include "tests/run/world/WorldFixture.h"

namespace test {
namespace {

struct Spawner : test::WorldFixture {
  json enemy = {{"class", "Enemy"}, {"startWait", 2}, {"game_pause", "PausePanel"}};
  void add_spawner() {
    objects.push_back(object("PausePanel", {0, 0}));
    objects.push_back(object("Spawner", {0, 0}, json::array({enemy})));
    // The pause panel starts hidden.
    objects[objects.size() - 2]["active"] = false;
  }
  void add_template(const std::string& name, float x, float y, const std::string& tag = "") {
    templates.push_back(object(name, {x, y}, json::array(), tag));
  }
  // x of every live copy named `name`, in creation order.
  std::vector<float> copy_xs(const std::string& name) {
    std::vector<float> xs;
    for (const auto& o : scene().objects())
      if (o->name() == name && !o->is_template() && !o->destroyed()) xs.push_back(o->position().x);
    return xs;
  }
};

}  // namespace

TEST_F(Spawner, ObstaclesComeAfterStartWaitOnlyFromTwoHundredMeters) {
  for (const std::int32_t distance : {199, 200}) {
    SCOPED_TRACE(distance);
    templates = json::array();
    objects = json::array();
    add_template("Cone", 12, -3);
    enemy["enemies"] = {"Cone"};
    add_spawner();
    start(distance);
    run_for(4.9);  // startWait 2 + at least 3
    EXPECT_EQ(copies("Cone"), 0);
    run_for(60);
    const auto xs = copy_xs("Cone");
    if (distance < 200) {
      EXPECT_TRUE(xs.empty());
    } else {
      EXPECT_GE(xs.size(), 13u);                                                 // one every 3 or 4 seconds
      for (const float x : xs) EXPECT_TRUE(x == 15 || x == 16 || x == 17) << x;  // 3-5 right of the template
    }
  }
}

TEST_F(Spawner, CoinGroupsComeFromSixSecondsAtAnyDistance) {
  add_template("Coins", 12, -1);
  enemy["Coins"] = {"Coins"};
  add_spawner();
  start(0);
  run_for(5.9);
  EXPECT_EQ(copies("Coins"), 0);
  run_for(1.2);
  EXPECT_EQ(copies("Coins"), 1);
  EXPECT_EQ(find("Coins").position().x, 12.0f);  // the template stays where it is
}

TEST_F(Spawner, PowerUpIndexConditions) {
  add_spawner();
  start(0);
  Coin_Genrator& cg = rider();
  struct Case {
    const char* state;
    std::function<void()> set;
    bool allowed[7];
  };
  const Case cases[] = {
      {"nothing active", [] {}, {true, true, true, true, true, true, false}},
      {"spare life shown", [&] { cg.diamondVisible = true; }, {false, true, true, true, true, true, false}},
      {"parachute", [&] { cg.parashootfly = true; }, {true, false, true, true, true, true, false}},
      {"double coins", [&] { cg.twoXCoin = true; }, {true, true, false, false, true, true, false}},
      {"triple coins", [&] { cg.threeXCoin = true; }, {true, true, false, false, true, true, false}},
      {"invincible", [&] { cg.invinsible = true; }, {true, true, true, true, false, true, false}},
      {"magnet", [] { megnet::instance->coinMag = true; }, {true, true, true, true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    cg.diamondVisible = cg.parashootfly = cg.twoXCoin = cg.threeXCoin = cg.invinsible = false;
    megnet::instance->coinMag = false;
    c.set();
    for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(Enemy::power_allowed(i), c.allowed[i]) << "index " << i;
  }
}

TEST_F(Spawner, PowerUpsArePlacedAtTheirTemplateFromTenSeconds) {
  add_template("Diamond", 12, 0, "diamond");
  enemy["power"] = {"Diamond"};
  add_spawner();
  start(0);
  run_for(9.9);
  EXPECT_EQ(copies("Diamond"), 0);
  run_for(0.2);
  ASSERT_EQ(copy_xs("Diamond"), std::vector<float>{12.0f});
  rider().diamondVisible = true;  // an active effect is not placed again
  run_for(30);
  EXPECT_EQ(copies("Diamond"), 1);
}

TEST_F(Spawner, SceneryPiecesAlternateOverMovingPasses) {
  add_template("BusStop", 12, -1);
  add_template("TeaStall", 30, -1);
  enemy["ByBy"] = {"BusStop", "TeaStall"};
  add_spawner();
  start(0);
  run_for(15.1);  // first pass at 15 s
  EXPECT_EQ(copies("BusStop"), 1);
  rider().run = false;  // the pass at 21 s places nothing
  run_for(6);
  EXPECT_EQ(copies("TeaStall"), 0);
  rider().run = true;
  run_for(6);  // 27 s
  EXPECT_EQ(copies("TeaStall"), 1);
  run_for(6);  // 33 s
  EXPECT_EQ(copies("BusStop"), 2);
  for (const float x : copy_xs("TeaStall")) EXPECT_TRUE(x >= 32 && x <= 36) << x;  // 2-6 right
}

TEST_F(Spawner, EmptyArraysPlaceNothingAndOneSceneryPieceRepeats) {
  add_template("BusStop", 12, -1);
  enemy["ByBy"] = {"BusStop"};
  add_spawner();
  start(500);
  const std::size_t before = scene().live_objects();
  run_for(40);  // passes at 15, 21, 27, 33, 39 s
  EXPECT_EQ(copies("BusStop"), 5);
  EXPECT_EQ(scene().live_objects(), before + 5);
}

TEST_F(Spawner, BackKeyPausesAndResumeRestoresTheRunState) {
  add_template("Coins", 12, -1);
  enemy["Coins"] = {"Coins"};
  add_spawner();
  start(0);
  engine->settings().write("sound", 1);  // resume stays silent

  // Riding: the pause stops the run and time; nothing is placed meanwhile.
  engine->input().press_back();
  frame();
  EXPECT_TRUE(find("PausePanel").active_self());
  EXPECT_FALSE(rider().run);
  EXPECT_EQ(engine->time().scale(), 0.0f);
  engine->input().press_back();  // a second press while paused changes nothing
  frame();
  run_for(20);
  EXPECT_EQ(copies("Coins"), 0);
  Enemy::instance->resume();
  EXPECT_FALSE(find("PausePanel").active_self());
  EXPECT_TRUE(rider().run);
  EXPECT_EQ(engine->time().scale(), 1.0f);

  // Stopped (an offer on screen): resume leaves the street stopped.
  rider().run = false;
  engine->input().press_back();
  frame();
  EXPECT_TRUE(find("PausePanel").active_self());
  Enemy::instance->resume();
  EXPECT_FALSE(rider().run);
  EXPECT_EQ(engine->time().scale(), 1.0f);

  // During crash handling the back key does nothing.
  rider().run = true;
  rider().deadValue = 1;
  engine->input().press_back();
  frame();
  EXPECT_FALSE(find("PausePanel").active_self());
  EXPECT_TRUE(rider().run);
  EXPECT_EQ(engine->time().scale(), 1.0f);
}

// Leaving the game (the window or page put away) pauses as the back key does,
// and the pause lasts until resume, however long the player stays away.
TEST_F(Spawner, LeavingTheGamePausesAsTheBackKeyDoes) {
  struct Case {
    const char* how;
    std::function<void(eng::Input&)> press;
  } const cases[] = {
      {"back", [](eng::Input& in) { in.press_back(); }},
      {"leave", [](eng::Input& in) { in.press_leave(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    templates = json::array();
    objects = json::array();
    add_template("Coins", 12, -1);
    enemy["Coins"] = {"Coins"};
    add_spawner();
    start(0);
    c.press(engine->input());
    frame();
    EXPECT_TRUE(find("PausePanel").active_self());
    EXPECT_FALSE(rider().run);
    EXPECT_EQ(engine->time().scale(), 0.0f);
    for (const Case& again : cases) {  // pressed again while paused: nothing changes
      again.press(engine->input());
      frame();
    }
    run_for(20);
    EXPECT_TRUE(find("PausePanel").active_self());
    EXPECT_EQ(copies("Coins"), 0);
    Enemy::instance->resume();
    EXPECT_TRUE(rider().run);
    EXPECT_EQ(engine->time().scale(), 1.0f);

    // During crash handling neither pauses.
    rider().deadValue = 1;
    c.press(engine->input());
    frame();
    EXPECT_FALSE(find("PausePanel").active_self());
    EXPECT_EQ(engine->time().scale(), 1.0f);
  }
}

}  // namespace test
