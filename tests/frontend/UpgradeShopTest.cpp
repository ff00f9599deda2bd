// The upgrade shop on the home screen: the rows' labels and marks per level,
// purchases, refusals with their 0.4-second status texts, hand-edited levels,
// and the levels lengthening the power-up countdowns of the next ride.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/sampleupgradeScript.h"
#include "frontend/upgradeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "run/ride/Coin_Genrator.h"
#include "run/world/timer.h"
#include "saved/SavedKeys.h"
#include "tests/frontend/FrontendHarness.h"

namespace test {
namespace {

class UpgradeShop : public test::FrontendHarness {
 protected:
  void open_shop(const std::vector<std::pair<std::string, std::int32_t>>& settings) {
    boot("Homepage", settings);
    click("Upgrade.Upgrade_click");
  }
  sampleupgradeScript* row(std::int32_t i) {
    for (eng::GameObject* o : engine->scene()->find_all_with_tag("upgradeMenu"))
      if (auto* s = o->get<sampleupgradeScript>(); s && s->counter == i) return s;
    return nullptr;
  }
  std::string time_of(std::int32_t i) { return row(i)->time->text; }
  std::string price_of(std::int32_t i) { return row(i)->buttontext->text; }
  // How many marks of the top layer are switched off, and whether they are the first ones.
  int marks_off(std::int32_t i, bool* leading = nullptr) {
    int off = 0;
    bool ok = true;
    const auto& marks = row(i)->upgradeImage2;
    for (std::size_t m = 0; m < marks.size(); ++m) {
      const bool is_off = !marks[m]->enabled;
      if (is_off) ++off;
      if (is_off != (static_cast<int>(m) < off)) ok = false;
    }
    if (leading) *leading = ok;
    return off;
  }
  std::string status() { return text("ShopStatus"); }
};

}  // namespace

TEST_F(UpgradeShop, RowsShowTimePriceAndMarksPerLevel) {
  struct Case {
    std::int32_t stored;
    const char* time;
    const char* price;
    int off;
  } cases[] = {
      {0, "5 Sec", "500 Coins", 0},
      {1, "7 Sec", "1000 Coins", 1},
      {2, "9 Sec", "1500 Coins", 2},
      {3, "11 Sec", "2000 Coins", 3},
      {4, "13 Sec", "2500 Coins", 4},
      {5, "15 Sec", "Upgraded", 5},
      // Hand-edited levels are taken as the nearest end of 0..5.
      {-3, "5 Sec", "500 Coins", 0},
      {9, "15 Sec", "Upgraded", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    open_shop({{"Image2", c.stored}});
    ASSERT_EQ(engine->scene()->find_all_with_tag("upgradeMenu").size(), 5u);
    EXPECT_EQ(time_of(2), c.time);
    EXPECT_EQ(price_of(2), c.price);
    bool leading = false;
    EXPECT_EQ(marks_off(2, &leading), c.off);
    EXPECT_TRUE(leading);
    // The other rows keep their entries' own texts.
    EXPECT_EQ(time_of(0), "5 Sec");
    EXPECT_EQ(price_of(4), "500 Coins");
    EXPECT_EQ(marks_off(1), 0);
  }
  EXPECT_EQ(row(0)->imageText->text, "Double Coins");
  EXPECT_EQ(row(4)->image->picture.name(), "pickup_star.svg");
  EXPECT_TRUE(errors().empty());
}

TEST_F(UpgradeShop, PurchaseAtLevelZeroWithExactlyThePrice) {
  open_shop({{"stored_coins", 500}});
  EXPECT_EQ(text("ShopTotal"), "Total Samosa: 500");
  EXPECT_EQ(status(), "You have 500 Samosa left");
  click("upgradeController.clickOnButton(2)");
  EXPECT_EQ(stored("stored_coins"), 0);
  EXPECT_EQ(stored("Image2"), 1);
  EXPECT_EQ(time_of(2), "7 Sec");
  EXPECT_EQ(price_of(2), "1000 Coins");
  bool leading = false;
  EXPECT_EQ(marks_off(2, &leading), 1);
  EXPECT_TRUE(leading);
  EXPECT_EQ(status(), "You have 0 Samosa left");
  frames(1);
  EXPECT_EQ(text("ShopTotal"), "Total Samosa: 0");
  // The shop plays no sounds of its own.
  for (const auto& s : engine->take_sounds()) EXPECT_NE(s, "btnclick");
}

TEST_F(UpgradeShop, RefusalsShowTheirStatusForFourTenthsOfASecond) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> settings;
    std::int32_t row;
    const char* message;
    const char* key;
    std::int32_t level_kept;
    std::int32_t coins_kept;
  } cases[] = {
      {"too few coins", {{"stored_coins", 999}, {"Image0", 1}}, 0, "No Enough Samosa", "Image0", 1, 999},
      {"fully upgraded", {{"stored_coins", 9000}, {"Image4", 5}}, 4, "Upgraded", "Image4", 5, 9000},
      {"hand-edited past 5", {{"stored_coins", 9000}, {"Image3", 12}}, 3, "Upgraded", "Image3", 12, 9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_shop(c.settings);
    click("upgradeController.clickOnButton(" + std::to_string(c.row) + ")");
    EXPECT_EQ(status(), c.message);
    seconds(0.3);
    EXPECT_EQ(status(), c.message);
    seconds(0.15);
    EXPECT_EQ(status(), "You have " + std::to_string(c.coins_kept) + " Samosa left");
    EXPECT_EQ(stored(c.key), c.level_kept);
    EXPECT_EQ(stored("stored_coins"), c.coins_kept);
  }
}

TEST_F(UpgradeShop, LastLevelThenRefusedAndPricesFollowOnlyTheirOwnRow) {
  open_shop({{"stored_coins", 3000}, {"Image4", 4}, {"Image0", 3}});
  click("upgradeController.clickOnButton(4)");
  EXPECT_EQ(stored("stored_coins"), 500);
  EXPECT_EQ(stored("Image4"), 5);
  EXPECT_EQ(price_of(4), "Upgraded");
  EXPECT_EQ(time_of(4), "15 Sec");
  EXPECT_EQ(marks_off(4), 5);

  click("upgradeController.clickOnButton(4)");
  EXPECT_EQ(status(), "Upgraded");
  seconds(0.45);
  EXPECT_EQ(status(), "You have 500 Samosa left");

  // Row 0 at level 3 would cost 2000; row 1 at level 0 still costs 500.
  click("upgradeController.clickOnButton(1)");
  EXPECT_EQ(stored("stored_coins"), 0);
  EXPECT_EQ(stored("Image1"), 1);
  EXPECT_EQ(stored("Image0"), 3);
  ASSERT_NE(upgradeController::instance, nullptr);
  EXPECT_EQ(upgradeController::instance->temp[1], 500);
}

TEST_F(UpgradeShop, RowsOutsideZeroToFourAreIgnored) {
  open_shop({{"stored_coins", 5000}});
  ASSERT_NE(upgradeController::instance, nullptr);
  for (std::int32_t a : {-1, 5, 7, 1000}) {
    upgradeController::instance->clickOnButton(a);
    frames(1);
  }
  EXPECT_EQ(stored("stored_coins"), 5000);
  EXPECT_EQ(status(), "You have 5000 Samosa left");
  for (int i = 0; i < saved::upgrade_slots; ++i) EXPECT_EQ(price_of(i), "500 Coins") << i;
  EXPECT_TRUE(errors().empty());
}

TEST_F(UpgradeShop, FreeCoinsWithoutAdMediationDoNothing) {
  open_shop({{"stored_coins", 40}});
  click("upgradeController.PurchaseSamosa");
  seconds(1);
  EXPECT_EQ(stored("stored_coins"), 40);
  EXPECT_EQ(status(), "You have 40 Samosa left");
}

TEST_F(UpgradeShop, LevelsLengthenTheCountdownsOfTheNextRide) {
  boot("1");
  ASSERT_NE(timer::instance, nullptr);
  const float base[] = {timer::instance->temp1, timer::instance->temp2, timer::instance->temp3, timer::instance->temp4,
                        timer::instance->temp5};
  // Double coins, triple coins, parachute, magnet, invincibility.
  boot("1", {{"Image0", 1}, {"Image1", 2}, {"Image2", 3}, {"Image3", 4}, {"Image4", 5}});
  ASSERT_NE(timer::instance, nullptr);
  const float upgraded[] = {timer::instance->temp1, timer::instance->temp2, timer::instance->temp3,
                            timer::instance->temp4, timer::instance->temp5};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(upgraded[i], base[i] + 2.0f * static_cast<float>(i + 1)) << i;
}

// What a row says is what the ride gives: for every row and level, the seconds
// on the row's time label are the seconds that power-up's panel stays up after
// a pickup in the next ride.
TEST_F(UpgradeShop, TimeLabelsAreTheRideCountdowns) {
  struct Row {
    const char* pickup_tag;
    eng::ObjRef timer::*panel;
  };
  const Row rows[] = {{"2", &timer::coinTimer},
                      {"3", &timer::coinTimer},
                      {"parashoot", &timer::parashootTimer},
                      {"megnet", &timer::magnetTimer},
                      {"invinsible", &timer::InvinsibleTimer}};
  for (std::int32_t r = 0; r < 5; ++r) {
    for (std::int32_t level = 0; level <= 5; ++level) {
      SCOPED_TRACE("row " + std::to_string(r) + " level " + std::to_string(level));
      const std::vector<std::pair<std::string, std::int32_t>> saved = {{"Image" + std::to_string(r), level}};
      open_shop(saved);
      const std::string label = time_of(r);
      ASSERT_EQ(label.substr(label.find(' ')), " Sec");
      const int shop_seconds = std::stoi(label);

      boot("1", saved);
      engine->scene()->find("Spawner")->destroy();  // nothing to crash into
      eng::GameObject& pickup = engine->scene()->create_object("pickup", rows[r].pickup_tag, nullptr);
      pickup.set_position({30, 30, 0});
      Coin_Genrator::instance->on_trigger(pickup);
      eng::GameObject* panel = (timer::instance->*rows[r].panel).get();
      ASSERT_NE(panel, nullptr);
      int shown = 0;
      while (panel->active_in_hierarchy() && shown < 60 * 30) {
        test::step_frames(*engine);
        ++shown;
      }
      EXPECT_NEAR(shown, shop_seconds * 60, 1) << "frames the panel stayed up";
    }
  }
}

// A finished row's button is a flat badge and the free-coins button is grey
// while no video can be shown; the other buttons keep their own pictures.
TEST_F(UpgradeShop, ButtonsLookLikeWhatAPressDoes) {
  open_shop({{"Image3", 5}, {"Image1", 4}});
  frames(1);
  auto shown_picture = [&](eng::GameObject* o) { return o->get<eng::Image>()->shown_picture().name(); };
  for (std::int32_t r = 0; r < 5; ++r)
    EXPECT_EQ(shown_picture(&row(r)->btnSubmit->object()), r == 3 ? "button_done.svg" : "button_green.svg") << r;
  EXPECT_EQ(shown_picture(object("FreeSamosa")), "button_idle.svg");  // no ad mediation here
  // Bought up to the end while the shop is open.
  engine->settings().write("stored_coins", 2500);
  click("upgradeController.clickOnButton(1)");
  frames(1);
  EXPECT_EQ(shown_picture(&row(1)->btnSubmit->object()), "button_done.svg");
}

}  // namespace test
