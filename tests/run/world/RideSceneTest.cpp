// The real ride scene "1": it loads from its file alone, the street scrolls
// and fills, and over a long ride the number of live objects stays bounded
// because everything that scrolls off is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/GameClasses.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "run/Coin_Genrator.h"
#include "run/Enemy.h"
#include "run/forGroundMove.h"
#include "run/ladulalRun.h"
#include "run/major_distance.h"
#include "run/megnet.h"
#include "run/timer.h"
#include "tests/support/TempContent.h"

namespace {

struct RideScene : ::testing::Test {
  test::TempContent dir;  // data folder only; content is the game's own
  std::unique_ptr<eng::Engine> engine;

  void SetUp() override {
    engine = std::make_unique<eng::Engine>(eng::EngineConfig{KC_SOURCE_CONTENT_DIR, dir.data(), 7, false});
    register_game_classes(engine->registry());
    ASSERT_EQ(engine->start("1"), "");
  }
  void run_for(double seconds, double dt = 1.0 / 30) {
    for (double t = 0; t < seconds - 1e-9; t += dt) engine->frame(dt);
  }
};

TEST_F(RideScene, LoadsWithEveryPieceAndScrolls) {
  engine->frame(1.0 / 60);
  ASSERT_NE(Coin_Genrator::instance, nullptr);
  EXPECT_NE(major_distance::instance, nullptr);
  EXPECT_NE(timer::instance, nullptr);
  EXPECT_NE(megnet::instance, nullptr);
  EXPECT_NE(Enemy::instance, nullptr);
  EXPECT_NE(forGroundMove::instance, nullptr);
  EXPECT_NE(ladulalRun::instance, nullptr);
  EXPECT_EQ(engine->scene()->find_with_tag("Player")->name(), "Rider");
  EXPECT_NE(engine->scene()->find_with_tag("enemy_des"), nullptr);
  const float buildings = engine->scene()->find("NearBuildings")->position().x;
  run_for(8);
  EXPECT_TRUE(Coin_Genrator::instance->run);
  EXPECT_GT(major_distance::instance->start, 50);  // 8 s at the first road speed
  EXPECT_LT(engine->scene()->find("NearBuildings")->position().x, buildings);
  EXPECT_FALSE(engine->scene()->find_all_with_tag("coin").empty());  // a coin group by 7 s
}

TEST_F(RideScene, LiveObjectsStayBoundedOverALongRide) {
  std::size_t early_peak = 0, late_peak = 0;
  const double dt = 1.0 / 30;
  const int early = 30 * 60 * 2, total = 30 * 60 * 10;  // two minutes, ten minutes
  for (int frame = 0; frame < total; ++frame) {
    if (Coin_Genrator* cg = Coin_Genrator::instance) cg->invinsible = true;  // never crash
    engine->frame(dt);
    std::size_t& peak = frame < early ? early_peak : late_peak;
    peak = std::max(peak, engine->scene()->live_objects());
  }
  ASSERT_NE(major_distance::instance, nullptr);
  EXPECT_GT(major_distance::instance->start, 4000);  // into the top band
  EXPECT_LE(late_peak, early_peak + 40) << "early peak " << early_peak;
  EXPECT_TRUE(Coin_Genrator::instance->run);
}

}  // namespace
