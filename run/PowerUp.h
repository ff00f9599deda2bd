// PowerUp: the ride's power-ups, each written once. The spawner, the countdowns,
// the content checker, the gallery and its test read this table.
//
// An entry's place in the table is its index in the spawner's `power` array;
// its slot is its upgrade slot: the shop row, the "Image" key of its level and
// the countdown that level lengthens. A new power-up is an entry here, its tag
// in Tags.h and the code of its own effect; the compiler points at each switch
// over Kind that must handle it, and a new slot must raise saved::upgrade_slots
// and name its key (the build refuses a table and a count that disagree).
#pragma once

#include <array>
#include <string_view>

#include "run/Tags.h"

struct PowerUp {
  enum class Kind { diamond, parachute, double_coins, triple_coins, invincible, magnet };
  static constexpr int no_slot = -1;  // no upgrade slot and no countdown: the spare life

  Kind kind;
  std::string_view tag;            // the pickup's tag
  std::string_view template_name;  // its template in the ride scene; the gallery shows the ride with it
  int slot;                        // upgrade slot, or no_slot
  // The double and the triple coins: neither is placed while either runs, and
  // the scene may hold the two in either order at their two places.
  bool coin_multiplier;
};

inline constexpr auto power_ups = std::to_array<PowerUp>({
    {PowerUp::Kind::diamond, tags::diamond, "PowerDiamond", PowerUp::no_slot, false},
    {PowerUp::Kind::parachute, tags::parachute, "PowerParachute", 2, false},
    {PowerUp::Kind::double_coins, tags::double_coins, "Power2x", 0, true},
    {PowerUp::Kind::triple_coins, tags::triple_coins, "Power3x", 1, true},
    {PowerUp::Kind::invincible, tags::invincible, "PowerStar", 4, false},
    {PowerUp::Kind::magnet, tags::magnet, "PowerMagnet", 3, false},
});

// The power-up of upgrade slot `slot`; null for a slot no power-up has.
constexpr const PowerUp* power_up_in_slot(int slot) {
  for (const PowerUp& p : power_ups)
    if (slot != PowerUp::no_slot && p.slot == slot) return &p;
  return nullptr;
}

// True when the slots of the table are 0 .. count - 1, each held by one power-up.
constexpr bool power_ups_fill_slots(int count) {
  int slotted = 0;
  for (const PowerUp& p : power_ups)
    if (p.slot != PowerUp::no_slot) {
      if (p.slot < 0 || p.slot >= count) return false;
      ++slotted;
      for (const PowerUp& q : power_ups)
        if (&q != &p && q.slot == p.slot) return false;
    }
  return slotted == count;
}
