// Tags: the object tags of the ride's scene, as scene files write them.
// Contacts read the other object's tag; lookups find objects by tag.
#pragma once

#include <string_view>

namespace tags {
inline constexpr std::string_view player = "Player";          // the rider
inline constexpr std::string_view coin = "coin";              // a coin to collect
inline constexpr std::string_view double_coins = "2";         // the 2x pickup
inline constexpr std::string_view triple_coins = "3";         // the 3x pickup
inline constexpr std::string_view diamond = "diamond";        // a spare life
inline constexpr std::string_view parachute = "parashoot";    // the parachute pickup
inline constexpr std::string_view invincible = "invinsible";  // the star pickup
inline constexpr std::string_view magnet = "megnet";          // the magnet pickup
inline constexpr std::string_view obstacle = "dead";          // an obstacle a crash into ends the run
inline constexpr std::string_view rider_feet = "dead1";       // the rider's feet: an obstacle they meet ends the run
inline constexpr std::string_view remover = "enemy_des";      // the remover at the left edge
}  // namespace tags
