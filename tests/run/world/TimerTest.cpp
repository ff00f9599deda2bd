// Power-up countdowns and the magnet: full durations from the upgrade levels,
// the whole-second labels, the end actions of each countdown, and the
// magnet's reach.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/render/TextLabel.h"
#include "run/ride/Hanuman_jump.h"
#include "run/world/megnet.h"
#include "run/world/timer.h"
#include "tests/run/world/WorldFixture.h"

namespace test {
namespace {

// Builds a scene with one `timer`, four panels and four labels, then lets each test set a power-up
// flag and the seconds left by hand and step frames to watch the label, the panel and the flag.
// Objects queued in SetUp reach the engine only when start() writes the scene, so settings and
// extra objects must be in place before that call. The double and triple coin counts share
// CoinPanel and CoinLabel; the others have a pair each. The magnet tests further down use the
// plain world scene and switch the pull on through megnet::instance->coinMag.
struct Timers : test::WorldFixture {
  void SetUp() override {
    for (const char* panel : {"CoinPanel", "StarPanel", "MagnetPanel", "ChutePanel", "MagIcon", "MagIconGlow", "Chute"})
      objects.push_back(object(panel, {0, 0}));
    for (const char* label : {"CoinLabel", "StarLabel", "MagnetLabel", "ChuteLabel"})
      objects.push_back(object(label, {0, 0}, json::array({{{"class", "TextLabel"}}})));
    objects.push_back(object("Timers", {0, 0},
                             json::array({{{"class", "timer"},
                                           {"coinTimer", "CoinPanel"},
                                           {"InvinsibleTimer", "StarPanel"},
                                           {"magnetTimer", "MagnetPanel"},
                                           {"parashootTimer", "ChutePanel"},
                                           {"coinremainingTime2", 10},
                                           {"coinremainingTime3", 11},
                                           {"invinsibleremainingTime", 12},
                                           {"magnetRemainingTime", 13},
                                           {"parashootremainingtime", 14},
                                           {"coinTime", "CoinLabel"},
                                           {"invinsibleTime", "StarLabel"},
                                           {"magnetTime", "MagnetLabel"},
                                           {"parashoottime", "ChuteLabel"}}})));
    // start() merges these into the rider's component. The magnet case below needs both icons,
    // since it checks that they go inactive when the countdown ends.
    rider_fields = {{"megnetImage", "MagIcon"}, {"invisiblemegnet", "MagIconGlow"}};
  }
  // The rider also carries the controls, for the parachute's release.
  void start_with_controls() {
    // Must be queued before start(), which copies the object list into the scene it loads.
    objects.push_back(object("Controls", {0, 0}, json::array({{{"class", "Hanuman_jump"}, {"parashoot", "Chute"}}})));
    start();
  }
  std::string label(const char* name) { return find(name).get<eng::TextLabel>()->text; }
  // Valid only after start(): until a scene is loaded there is no instance to dereference.
  timer& t() { return *timer::instance; }
};

}  // namespace

TEST_F(Timers, FullDurationsAddTwoSecondsPerLevel) {
  struct Case {
    std::int32_t levels[5];  // "Image0".."Image4"
    float temp1, temp2, temp3, temp4, temp5;
  };
  // Slot n feeds temp(n+1), from bases of 10, 11, 14, 13 and 12 seconds at level 0. In the second
  // row level 3 in Image3 gives 13 + 2 * 3 = 19. In the third, 9 counts as 5 and gives 20, and -4
  // counts as 0 and gives 11.
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, 10, 11, 14, 13, 12},
      {{5, 1, 0, 3, 2}, 20, 13, 14, 19, 16},
      {{9, -4, 6, 0, 5}, 20, 11, 24, 13, 22},  // read outside 0..5: held at the nearest end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels[0]);
    // start() writes the whole list into each new engine, so without this the earlier rows'
    // entries would pile up in it.
    settings.clear();
    for (int slot = 0; slot < 5; ++slot) settings.emplace_back("Image" + std::to_string(slot), c.levels[slot]);
    start();
    EXPECT_EQ(t().temp1, c.temp1);
    EXPECT_EQ(t().temp2, c.temp2);
    EXPECT_EQ(t().temp3, c.temp3);
    EXPECT_EQ(t().temp4, c.temp4);
    EXPECT_EQ(t().temp5, c.temp5);
    // Each level read outside 0..5 says so once.
    int outside = 0, lines = 0;
    for (std::int32_t level : c.levels) outside += level < 0 || level > 5;
    // rfind from position 0 can match only at the start of the text, so this is a prefix test. The
    // third row expects three lines, for 9, -4 and 6.
    for (const auto& l : engine->log().all()) lines += l.text.rfind("Upgrade level Image", 0) == 0;
    EXPECT_EQ(lines, outside);
    // start() builds its new engine before the assignment releases the old one. The reset keeps
    // two engines from being alive at once while the components are reached through static
    // instance pointers.
    engine.reset();
  }
}

TEST_F(Timers, EachCountdownShowsWholeSecondsThenEnds) {
  struct Case {
    const char* name;
    std::function<void(Timers&, bool)> set_flag;
    std::function<float&(timer&)> remaining;
    std::function<float(timer&)> full;
    const char* label;
    const char* panel;
    std::function<void(Timers&)> check_end;
  };
  const Case cases[] = {
      {"double", [](Timers& f, bool on) { f.rider().twoXCoin = on; },
       [](timer& x) -> float& { return x.coinremainingTime2; }, [](timer& x) { return x.temp1; }, "CoinLabel",
       "CoinPanel", [](Timers& f) { EXPECT_FALSE(f.rider().twoXCoin); }},
      {"triple", [](Timers& f, bool on) { f.rider().threeXCoin = on; },
       [](timer& x) -> float& { return x.coinremainingTime3; }, [](timer& x) { return x.temp2; }, "CoinLabel",
       "CoinPanel", [](Timers& f) { EXPECT_FALSE(f.rider().threeXCoin); }},
      {"invincible", [](Timers& f, bool on) { f.rider().invinsible = on; },
       [](timer& x) -> float& { return x.invinsibleremainingTime; }, [](timer& x) { return x.temp5; }, "StarLabel",
       "StarPanel", [](Timers& f) { EXPECT_TRUE(f.rider().invinsible); }},  // only the pickup's routine ends it
      {"magnet", [](Timers&, bool on) { megnet::instance->coinMag = on; },
       [](timer& x) -> float& { return x.magnetRemainingTime; }, [](timer& x) { return x.temp4; }, "MagnetLabel",
       "MagnetPanel",
       [](Timers& f) {
         EXPECT_FALSE(megnet::instance->coinMag);
         EXPECT_FALSE(f.find("MagIcon").active_self());
         EXPECT_FALSE(f.find("MagIconGlow").active_self());
       }},
      {"parachute", [](Timers& f, bool on) { f.rider().parashootfly = on; },
       [](timer& x) -> float& { return x.parashootremainingtime; }, [](timer& x) { return x.temp3; }, "ChuteLabel",
       "ChutePanel",
       [](Timers& f) {
         EXPECT_FALSE(f.rider().parashootfly);
         EXPECT_FALSE(f.find("Chute").active_self());
       }},
  };
  start_with_controls();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    find(c.panel).set_active(true);
    c.set_flag(*this, true);
    c.remaining(t()) = 10.0f;
    frame(0.02);  // 9.98 s left
    EXPECT_EQ(label(c.label), "9");
    c.remaining(t()) = 1.0f;
    frame(0.5);  // half a second left
    EXPECT_EQ(label(c.label), "0");
    EXPECT_TRUE(find(c.panel).active_self());
    frame(0.5);  // exactly 0 ends it
    EXPECT_FALSE(find(c.panel).active_self());
    EXPECT_EQ(c.remaining(t()), c.full(t()));
    c.check_end(*this);
    c.set_flag(*this, false);
  }
}

TEST_F(Timers, BothMultipliersShareOnePanel) {
  start();
  find("CoinPanel").set_active(true);
  rider().twoXCoin = rider().threeXCoin = true;
  t().coinremainingTime2 = 1.0f;
  t().coinremainingTime3 = 7.0f;
  frame(0.5);
  EXPECT_EQ(label("CoinLabel"), "6");  // the triple count is written last
  frame(0.5);                          // the double runs out first
  EXPECT_FALSE(find("CoinPanel").active_self());
  EXPECT_FALSE(rider().twoXCoin);
  EXPECT_TRUE(rider().threeXCoin);
}

TEST_F(Timers, CountdownsHoldUnderTimeScaleZeroAndKeepLeftovers) {
  start();
  rider().twoXCoin = true;
  t().coinremainingTime2 = 5.0f;
  engine->time().set_scale(0);
  frame(1.0);
  EXPECT_EQ(t().coinremainingTime2, 5.0f);
  engine->time().set_scale(1);
  rider().run = false;  // the run flag does not hold them
  frame(0.25);
  // 5 - 0.25 is exact in a float, so plain equality works here.
  EXPECT_EQ(t().coinremainingTime2, 4.75f);
  rider().twoXCoin = false;  // cleared elsewhere: the time left stays
  frame(0.25);
  EXPECT_EQ(t().coinremainingTime2, 4.75f);
}

namespace {

struct Magnet : test::WorldFixture {};

}  // namespace

TEST_F(Magnet, PullsCoinsWithinFifteenUnits) {
  // The rider is at (-6, 0).
  struct Case {
    const char* name;
    float x, y;
    bool pulled;
  };
  const Case cases[] = {{"Edge", -6 + 15, 0, true},
                        {"Diagonal", -6 + 9, 12, true},
                        {"Beyond", -6, 15.01f, false},
                        {"Near", -6.2f, 0.1f, true},
                        {"Far", -6 - 30, 0, false}};
  for (const Case& c : cases) objects.push_back(object(c.name, {c.x, c.y}, json::array(), "coin"));
  start();
  megnet::instance->coinMag = true;
  frame(0.02);  // one physics tick
  const eng::Vec3 rider_at{-6, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::Vec3 was{c.x, c.y, 0};
    const eng::Vec3 now = find(c.name).position();
    if (!c.pulled) {
      EXPECT_EQ(now, was);
    } else if (eng::distance(was, rider_at) <= 0.5f) {
      EXPECT_EQ(now, rider_at);  // closer than one step: lands on the rider
    } else {
      EXPECT_NEAR(eng::distance(was, rider_at) - eng::distance(now, rider_at), 25 * 0.02f, 1e-4f);
    }
  }
}

TEST_F(Magnet, HoldsWhenOffOrPaused) {
  // Six units from the rider and so within reach; only the flag and the time scale can hold it
  // still.
  objects.push_back(object("Coin", {0, 0}, json::array(), "coin"));
  start();
  frame(0.02);
  EXPECT_EQ(find("Coin").position().x, 0.0f);  // magnet off
  megnet::instance->coinMag = true;
  engine->time().set_scale(0);
  frame(0.5);
  EXPECT_EQ(find("Coin").position().x, 0.0f);
  engine->time().set_scale(1);
  rider().run = false;  // the magnet does not look at the run flag
  frame(0.02);
  EXPECT_LT(find("Coin").position().x, 0.0f);
}

}  // namespace test
