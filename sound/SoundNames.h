// SoundNames: the names of the game's sounds, as the Audiomanager of a scene
// lists them (each is a WAV file of content/sounds).
#pragma once

namespace sounds {
inline constexpr const char* button = "btnclick";     // a button press
inline constexpr const char* coin = "getcoin";        // a coin collected
inline constexpr const char* diamond = "getdiamond";  // a spare life or a parachute picked up
inline constexpr const char* jump = "jump";
inline constexpr const char* crash = "death";
inline constexpr const char* failed = "failed";  // the run is over or its continue ran out
inline constexpr const char* theme = "Theme";    // the music
}  // namespace sounds
