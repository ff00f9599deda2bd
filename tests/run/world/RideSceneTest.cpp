// The real ride scene "1": it loads from its file alone, the street scrolls
// and fills, and over a long ride the number of live objects stays bounded
// because everything that scrolls off is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "run/ride/Coin_Genrator.h"
#include "run/world/Enemy.h"
#include "run/ride/Hanuman_jump.h"
#include "run/world/forGroundMove.h"
#include "run/world/ladulalRun.h"
#include "run/ride/major_distance.h"
#include "run/world/megnet.h"
#include "run/world/timer.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

struct RideScene : ::testing::Test {
  test::TempContent dir;  // data folder only; content is the game's own
  std::unique_ptr<eng::Engine> engine;

  void SetUp() override {
    engine = std::make_unique<eng::Engine>(eng::EngineConfig{KC_SOURCE_CONTENT_DIR, dir.data(), 7, false},
                                           eng::platform_parts());
    register_game_classes(engine->registry());
    ASSERT_EQ(engine->start("1"), "");
  }
  void run_for(double seconds, double dt = 1.0 / 30) {
    for (double t = 0; t < seconds - 1e-9; t += dt) test::step_frames(*engine, 1, dt);
  }
};

}  // namespace

TEST_F(RideScene, LoadsWithEveryPieceAndScrolls) {
  test::step_frames(*engine);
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
    test::step_frames(*engine, 1, dt);
    std::size_t& peak = frame < early ? early_peak : late_peak;
    peak = std::max(peak, engine->scene()->live_objects());
  }
  ASSERT_NE(major_distance::instance, nullptr);
  EXPECT_GT(major_distance::instance->start, 4000);  // into the top band
  EXPECT_LE(late_peak, early_peak + 40) << "early peak " << early_peak;
  EXPECT_TRUE(Coin_Genrator::instance->run);
}

// The parachute holds the rider where it touched the pickup. Touched at any
// height the rider can touch it, by one jump or two at any moment, the held
// rider is above every obstacle: each obstacle placed right under it passes
// without a crash.
TEST_F(RideScene, ParachuteHoldsTheRiderAboveEveryObstacle) {
  eng::Scene& scene = *engine->scene();
  test::step_frames(*engine);
  scene.find("Spawner")->destroy();  // only the pieces this test places
  test::step_frames(*engine);
  const eng::GameObject* pickup = scene.find("PowerParachute");
  ASSERT_NE(pickup, nullptr);
  std::vector<const eng::GameObject*> obstacles;
  for (const char* name : {"Cone", "Barrier", "Crate", "TrashCan", "Cyclist"}) {
    obstacles.push_back(scene.find(name));
    ASSERT_NE(obstacles.back(), nullptr) << name;
  }
  eng::GameObject& rider = Coin_Genrator::instance->object();
  eng::GameObject& dist = *scene.find("dist");
  const eng::Vec3 dist_start = dist.position();
  const float rest = rider.position().y;
  float lowest = 1e9f, highest = -1e9f;
  int holds = 0;
  // First tap k frames after the pickup appears; second tap j frames later (0: none).
  for (int k = 60; k <= 150; k += 3) {
    for (int j : {0, 12, 30, 45}) {
      SCOPED_TRACE("taps at " + std::to_string(k) + " and +" + std::to_string(j));
      Coin_Genrator& cg = *Coin_Genrator::instance;
      eng::GameObject& p = scene.instantiate(*pickup, pickup->position(), 0);
      const eng::ObjRef pickup_ref = p.ref();
      for (int f = 0; f < 240 && !cg.parashootfly && pickup_ref.get(); ++f) {
        if (f == k || (j > 0 && f == k + j)) engine->input().press_fire1();
        test::step_frames(*engine);
      }
      if (cg.parashootfly) {
        ++holds;
        test::step_frames(*engine);  // the hold takes effect on the frame tick
        const float held = rider.position().y;
        lowest = std::min(lowest, held);
        highest = std::max(highest, held);
        for (const eng::GameObject* o : obstacles) {
          eng::GameObject& copy = scene.instantiate(*o, {rider.position().x, o->position().y, 0}, 0);
          for (int f = 0; f < 3; ++f) test::step_frames(*engine);
          EXPECT_EQ(cg.deadValue, 0) << o->name() << " under a rider held at " << held;
          EXPECT_TRUE(cg.parashootfly) << o->name();
          copy.destroy();
        }
        Hanuman_jump::instance->unfreezparashoot();
        timer::instance->parashootremainingtime = timer::instance->temp3;
      }
      if (pickup_ref.get()) pickup_ref.get()->destroy();
      cg.deadValue = 0;
      cg.run = true;
      for (int f = 0; f < 240 && (f < 10 || rider.position().y > rest + 0.01f); ++f) test::step_frames(*engine);
      EXPECT_NEAR(rider.position().y, rest, 0.05);  // back on the road
      dist.set_position(dist_start);                // the same road speed for every case
    }
  }
  // The taps reach the pickup from below and from above.
  EXPECT_GT(holds, 40);
  EXPECT_LT(lowest, pickup->position().y - 0.9f);
  EXPECT_GT(highest, pickup->position().y + 0.9f);
}

}  // namespace test
