// SavedKeys: the names of the settings-store keys and the rules on their values.
//
// Every value the game keeps between scenes and launches lives under one of
// these keys. Absent keys read 0; "HighestDistance" and "HelpCounter" are also
// tested for presence. The game never deletes a key.
#pragma once

#include <cstdint>
#include <string_view>

namespace saved {

namespace key {
inline constexpr std::string_view stored_coins = "stored_coins";         // coin balance
inline constexpr std::string_view sound = "sound";                       // even: sound on
inline constexpr std::string_view chance = "chance";                     // crashes without a spare life this run
inline constexpr std::string_view arrived = "arrived";                   // current mission target, meters
inline constexpr std::string_view highest_distance = "HighestDistance";  // best distance, meters
inline constexpr std::string_view help_counter = "HelpCounter";          // present once help was shown
}  // namespace key

// Upgrade slots, each a shop row and an "Image" key. Which power-up each slot
// lengthens is the ride's power-up table (run/PowerUp.h), checked against this count.
inline constexpr int upgrade_slots = 5;
inline constexpr std::int32_t max_upgrade_level = 5;
// The value written to "HelpCounter" (only its presence is read).
inline constexpr std::int32_t help_counter_value = 2;
// Mission targets: 100 m, then 200 m more after each success.
inline constexpr std::int32_t mission_first_target = 100;
inline constexpr std::int32_t mission_step = 200;

// "Image0" .. "Image4" for slots 0-4; an empty name for any other slot.
std::string_view upgrade_key(int slot);
// Sound is on while the stored value is even (lowest bit clear, negatives too).
bool sound_on(std::int32_t value);
// The value the sound button stores after `value`: one more, which flips the
// parity; at INT32_MAX it steps back to INT32_MAX - 1 so the flip never overflows.
std::int32_t next_sound_value(std::int32_t value);
// balance + add, held at INT32_MAX / INT32_MIN instead of wrapping: the one add of
// every counter that saturates (coins, spare lives, crashes, taps, mission targets).
std::int32_t add_saturating(std::int32_t balance, std::int32_t add);
// An upgrade level held into 0 .. max_upgrade_level.
std::int32_t clamp_upgrade_level(std::int32_t level);

}  // namespace saved
