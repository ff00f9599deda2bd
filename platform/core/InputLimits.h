// InputLimits: how numbers and texts that come from outside the program
// (scripts, recordings, scene files, configuration, the command line) are read.
//
// Every such number is parsed without exceptions, must be finite and must lie
// within a stated range; a text that fails is refused by the caller with one
// message naming where it came from and the value, shown with `printable`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// Positions (world units, each way from the origin): far beyond any scene, and
// well inside what the physics world handles.
inline constexpr double world_limit = 10000;
// Any other number of a scene file or configuration (speeds, sizes, durations).
inline constexpr double field_limit = 1e6;
// Times of game time: at most a day.
inline constexpr double max_seconds = 86400;
// Frames of a day at the headless frame rate.
inline constexpr std::int64_t max_frames = 86400 * 60;
// Texts read as scripts: a line and a whole script.
inline constexpr std::size_t max_line_length = 4096;
inline constexpr std::size_t max_script_length = 1 << 20;
// Objects a script or a recording may copy (`spawn`): a scene of the game
// holds a few hundred objects, and a pile of copies at one spot costs the
// physics a pair for every two of them.
inline constexpr std::size_t max_spawns = 256;

// `text` as a finite number within [lo, hi]; the whole text must be the number.
bool parse_number(std::string_view text, double lo, double hi, double& out);
// `text` as a whole number within [lo, hi]; the whole text must be the number.
bool parse_whole(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out);
// Whether `v` is finite and within [-limit, limit].
bool within(double v, double limit);
// `text` with control bytes (NUL included) written as \xNN, and cut with "..."
// after `max` bytes, so that a message stays one readable line.
std::string printable(std::string_view text, std::size_t max = 200);

}  // namespace eng
