#include "run/world/SpeedSchedule.h"

#include <array>

namespace world {

namespace {

struct Band {
  std::int32_t from;  // lowest distance of the band
  float foreground, far_city, obstacle, oncoming;
};

// Ordered by distance; the last band whose lower bound is reached applies.
constexpr std::array<Band, 7> bands{{
    {INT32_MIN, 3, 1.0f, 8, 12},
    {300, 4, 1.25f, 9, 13},
    {600, 5, 1.5f, 10, 14},
    {900, 6, 1.75f, 11, 15},
    {1500, 7, 2.0f, 12, 16},
    {2500, 8, 2.25f, 13, 17},
    {4000, 10, 2.5f, 15, 19},
}};

}  // namespace

float scheduled_speed(SpeedColumn column, std::int32_t start) {
  const Band* band = &bands[0];
  for (const Band& b : bands)
    if (start >= b.from) band = &b;
  switch (column) {
    case SpeedColumn::foreground: return band->foreground;
    case SpeedColumn::far_city: return band->far_city;
    case SpeedColumn::obstacle: return band->obstacle;
    case SpeedColumn::oncoming: return band->oncoming;
  }
  return band->foreground;
}

}  // namespace world
