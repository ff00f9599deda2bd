/*
 * Holds the helpers for saved values to tables of inputs and expected results: key names by slot,
 * the sound setting and its press, coin sums and upgrade levels. The rows reach the ends of the
 * 32-bit range, where plain arithmetic would overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "saved/SavedKeys.h"

namespace test {
namespace {

constexpr auto lo = std::numeric_limits<std::int32_t>::min();
constexpr auto hi = std::numeric_limits<std::int32_t>::max();

}  // namespace

TEST(SavedKeys, UpgradeKeysAreImageAndOneDigit) {
  const char* names[] = {"Image0", "Image1", "Image2", "Image3", "Image4"};
  for (int slot = 0; slot < saved::upgrade_slots; ++slot) EXPECT_EQ(saved::upgrade_key(slot), names[slot]);
  // A slot below 0 or above 4 gives an empty key instead of a made-up name such as "Image5".
  EXPECT_TRUE(saved::upgrade_key(-1).empty());
  EXPECT_TRUE(saved::upgrade_key(5).empty());
  EXPECT_EQ(saved::key::highest_distance, "HighestDistance");
  EXPECT_EQ(saved::key::help_counter, "HelpCounter");
}

TEST(SavedKeys, SoundParityAndPresses) {
  struct Case {
    std::int32_t value;
    bool on;
    std::int32_t next;
  } cases[] = {
      {0, true, 1},   {1, false, 2},      {7, false, 8},      {8, true, 9},        {-1, false, 0},
      {-2, true, -1}, {lo, true, lo + 1}, {hi - 1, true, hi}, {hi, false, hi - 1},  // no overflow, and the press still flips the setting
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saved::sound_on(c.value), c.on) << c.value;
    EXPECT_EQ(saved::next_sound_value(c.value), c.next) << c.value;
    // Feeding the result back checks the flip itself: at the top value the step goes down, to an
    // even number, so the sound still turns on.
    EXPECT_NE(saved::sound_on(saved::next_sound_value(c.value)), c.on) << c.value;
  }
}

TEST(SavedKeys, CoinsSaturateAndLevelsClamp) {
  // Sums stop at the ends of the range: hi - 1 plus 3 gives hi. Opposite extremes need no
  // clamping, so hi plus lo is exactly -1.
  struct Coins {
    std::int32_t balance, add, expect;
  } coins[] = {{0, 100, 100},    {500, -500, 0}, {hi - 1, 3, hi}, {hi, hi, hi},
               {lo + 1, -5, lo}, {lo, lo, lo},   {hi, lo, -1}};
  for (const auto& c : coins) EXPECT_EQ(saved::add_saturating(c.balance, c.add), c.expect) << c.balance << "+" << c.add;
  struct Level {
    std::int32_t in, out;
  } levels[] = {{-3, 0}, {0, 0}, {3, 3}, {5, 5}, {6, 5}, {hi, 5}, {lo, 0}};
  for (const auto& l : levels) EXPECT_EQ(saved::clamp_upgrade_level(l.in), l.out);
  EXPECT_EQ(saved::mission_first_target, 100);
  EXPECT_EQ(saved::mission_step, 200);
}

}  // namespace test
