/*
 * Applies the rules on saved values without touching the settings store. Callers read a value,
 * pass it through here and use or write the result themselves. The functions share no state, so
 * they can be called in any order.
 */
#include "saved/SavedKeys.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

namespace saved {

std::string_view upgrade_key(int slot) {
  static constexpr std::string_view names[] = {"Image0", "Image1", "Image2", "Image3", "Image4"};
  static_assert(std::size(names) == upgrade_slots, "one key name per upgrade slot");
  // Checked before the cast, which would turn a negative slot into a huge index.
  if (slot < 0 || slot >= upgrade_slots) return {};
  return names[static_cast<std::size_t>(slot)];
}

// The unsigned cast gives negatives a well-defined lowest bit: -1 becomes 0xFFFFFFFF, which is
// odd, so sound is off.
bool sound_on(std::int32_t value) { return (static_cast<std::uint32_t>(value) & 1u) == 0; }

std::int32_t next_sound_value(std::int32_t value) {
  constexpr auto top = std::numeric_limits<std::int32_t>::max();
  return value == top ? top - 1 : value + 1;
}

std::int32_t add_saturating(std::int32_t balance, std::int32_t add) {
  // Two 32-bit values cannot overflow a 64-bit sum, so the clamp sees the true total: 2147483647 +
  // 1 is held at 2147483647.
  const std::int64_t sum = std::int64_t{balance} + add;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int32_t clamp_upgrade_level(std::int32_t level) { return std::clamp<std::int32_t>(level, 0, max_upgrade_level); }

}  // namespace saved
