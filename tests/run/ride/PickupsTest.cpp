// The rider's pickups: coin values under the multipliers, the save of every
// coin, the sound rule, the spare-life and magnet indicators, and one pickup
// touched by two colliders in one step.
#include <gtest/gtest.h>

#include "run/world/megnet.h"
#include "run/world/timer.h"
#include "tests/run/ride/RideFixture.h"

namespace test {
namespace {

using Pickups = RideFixture;

}  // namespace

TEST_F(Pickups, FirstRideStartsAtZeroAndSavesEveryCoin) {
  start();
  EXPECT_EQ(text("CoinLabel"), "0");
  EXPECT_FALSE(store().has("stored_coins"));
  for (int i = 1; i <= 3; ++i) {
    touch("coin");
    EXPECT_EQ(store().read("stored_coins"), i);
    EXPECT_EQ(text("CoinLabel"), std::to_string(i));
  }
  EXPECT_EQ(rider().Coin, 3);
}

TEST_F(Pickups, BalanceCarriesOverAndSaturatesInsteadOfWrapping) {
  saved_before = {{"stored_coins", 2147483646}};
  start();
  touch("3");  // worth 3
  EXPECT_EQ(store().read("stored_coins"), 2147483647);
  touch("coin");
  EXPECT_EQ(store().read("stored_coins"), 2147483647);
  EXPECT_EQ(text("CoinLabel"), "2147483647");
}

// Double coins from t=0 and triple coins from t=2, both lasting 10 s: the
// multiplier follows the pickups and falls to 1 when the double routine ends
// first, although the triple flag is still up.
TEST_F(Pickups, OverlappingMultipliers) {
  start();
  struct Step {
    double at;        // seconds since the first pickup
    const char* tag;  // what is touched then
    int coins;        // Coin afterwards
  };
  const Step steps[] = {{0, "2", 2},        {1, "coin", 4},   {2, "3", 7},       {3, "coin", 10},
                        {10.5, "coin", 11}, {11, "coin", 12}, {12.5, "coin", 13}};
  double now = 0;
  for (const Step& s : steps) {
    run_for(s.at - now);
    now = s.at;
    touch(s.tag);
    EXPECT_EQ(rider().Coin, s.coins) << s.tag << " at " << s.at;
    EXPECT_EQ(store().read("stored_coins"), s.coins);
    if (s.at == 10.5) {
      EXPECT_FALSE(rider().twoXCoin);
      EXPECT_FALSE(shown("CoinPanel"));
    }
  }
  EXPECT_FALSE(rider().threeXCoin);
}

TEST_F(Pickups, SecondDoubleEndsWithTheFirstRoutine) {
  start();
  touch("2");
  run_for(4);
  touch("2");  // a second routine, 4 s later
  EXPECT_EQ(rider().Coin, 4);
  run_for(6.5);  // the first routine has ended
  touch("coin");
  EXPECT_EQ(rider().Coin, 5);
}

TEST_F(Pickups, MultiplierIconsAndPanels) {
  start();
  touch("2");
  EXPECT_TRUE(shown("CoinPanel"));
  EXPECT_TRUE(shown("Icon2"));
  EXPECT_FALSE(shown("Icon3"));
  touch("3");
  EXPECT_FALSE(shown("Icon2"));
  EXPECT_TRUE(shown("Icon3"));
  touch("invinsible");
  EXPECT_TRUE(rider().invinsible);
  EXPECT_TRUE(find("Rider").get<eng::Animator>()->get_bool("invinsible"));
  EXPECT_TRUE(shown("InvPanel"));
  run_for(10.2);
  EXPECT_FALSE(rider().invinsible);
  EXPECT_FALSE(find("Rider").get<eng::Animator>()->get_bool("invinsible"));
}

TEST_F(Pickups, SoundRule) {
  struct Case {
    int stored_sound;
    const char* tag;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {0, "coin", {"getcoin"}},
      {2, "2", {"getcoin"}},
      {0, "3", {"getcoin"}},
      {0, "diamond", {"getdiamond"}},
      {0, "parashoot", {"getdiamond"}},
      {0, "invinsible", {}},
      {0, "megnet", {}},
      {7, "coin", {}},
      {7, "diamond", {}},
      {-1, "coin", {}},
  };
  start();
  for (const Case& c : cases) {
    store().write("sound", c.stored_sound);
    touch(c.tag);
    EXPECT_EQ(sounds(), c.heard) << c.tag << " with sound " << c.stored_sound;
  }
}

TEST_F(Pickups, DiamondsAndParachute) {
  start();
  touch("diamond");
  touch("diamond");
  EXPECT_EQ(rider().diamondLife, 2);
  EXPECT_TRUE(rider().diamondVisible);
  EXPECT_TRUE(shown("Blink"));
  EXPECT_TRUE(find("P2").get<eng::ParticleEmitter>()->emitting);
  run_for(0.4);
  EXPECT_FALSE(find("P2").get<eng::ParticleEmitter>()->emitting);

  touch("parashoot");
  EXPECT_TRUE(rider().parashootfly);
  EXPECT_TRUE(shown("ParaPanel"));
}

TEST_F(Pickups, IndicatorsFollowInvincibility) {
  start();
  touch("diamond");
  touch("megnet");
  EXPECT_TRUE(megnet::instance->coinMag);
  frame();
  EXPECT_TRUE(shown("MagIcon"));
  EXPECT_FALSE(shown("MagIconInv"));
  EXPECT_TRUE(shown("Blink"));
  touch("invinsible");
  frame();
  EXPECT_FALSE(shown("MagIcon"));
  EXPECT_TRUE(shown("MagIconInv"));
  EXPECT_FALSE(shown("Blink"));
  EXPECT_TRUE(shown("BlinkInv"));
}

TEST_F(Pickups, UnknownTagDoesNothing) {
  start();
  touch("enemy_des");
  touch("");
  EXPECT_EQ(rider().Coin, 0);
  EXPECT_TRUE(sounds().empty());
}

// A coin overlapping both of the rider's colliders begins two contacts in one
// physics step; the coin is gone after the first, so it counts once.
TEST_F(Pickups, CoinTouchedByTwoCollidersCountsOnce) {
  objects.push_back(object("Coin", {-6, 0},
                           json::array({{{"class", "BoxCollider"}, {"size", {0.5, 0.5}}, {"trigger", true}}}), "coin"));
  start();
  run_for(0.2);
  EXPECT_EQ(rider().Coin, 1);
  EXPECT_EQ(store().read("stored_coins"), 1);
  EXPECT_EQ(scene().find_with_tag("coin"), nullptr);
}

}  // namespace test
