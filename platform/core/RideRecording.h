// RideRecording: the session as it is played, kept in memory from its first
// scene on, so that it can be written down (--record) or handed on with a
// score: the seed, the first scene and the settings it started from, the
// game's version, and every input with the frame it went into (taps, the back
// key, the player leaving the game, pointer presses, and the automation lines
// of keys, clicks and the commands that change state). Nothing is noted per frame, only per input,
// and room for a long session is made up front.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace eng {

struct RecordedEvent {
  std::int64_t frame = 0;
  std::string kind;  // "tap", "back", "leave", "pointer" or "command"
  Vec2 point{};
  std::string line;  // a script command, for "command"
};

class RideRecording {
 public:
  // The version of the file form this game writes and reads.
  static constexpr int format_version = 1;

  std::uint64_t seed = 1;
  std::string scene;
  std::string game_version;
  std::vector<std::pair<std::string, std::int32_t>> settings;
  std::vector<RecordedEvent> events;

  // Starts afresh for a session that opens `first_scene` now, at the engine's
  // frame `engine_frame`; events count their frames from there.
  void begin(std::uint64_t seed, std::string first_scene, std::vector<std::pair<std::string, std::int32_t>> settings,
             std::int64_t engine_frame);
  // A press queued between frames, noted for the frame after `engine_frame`.
  void note_press(std::int64_t engine_frame, Input::Press press, Vec2 point);
  // An automation line that changes state, noted for the frame after `engine_frame`.
  void note_command(std::int64_t engine_frame, std::string line);
  // The frames recorded once the engine has run `engine_frame` frames.
  std::int64_t frames_at(std::int64_t engine_frame) const { return engine_frame - first_frame_; }

  // The file form, ending at `end_frame`:
  //   {"version": 1, "game_version": "1.2.0", "seed": 1, "scene": "1", "settings": {...},
  //    "events": [...], "end_frame": 600}
  nlohmann::ordered_json to_json(std::int64_t end_frame) const;

 private:
  std::int64_t first_frame_ = 0;
};

}  // namespace eng
