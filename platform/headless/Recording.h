// Recording: a session written down so that it can be played back exactly: the
// seed, the starting scene, the settings it started from, and every input
// (taps, the back key, the player leaving the game, pointer presses, clicks
// and the automation commands that change state) with the frame it went into,
// up to the last frame.
//
// File format, JSON:
//   {"seed": 1, "scene": "1", "settings": {"stored_coins": 40},
//    "events": [{"frame": 12, "kind": "tap"}, {"frame": 90, "kind": "pointer", "x": 640, "y": 360},
//               {"frame": 95, "kind": "command", "line": "click Coin_Genrator.Go"},
//               {"frame": 240, "kind": "leave"}],
//    "end_frame": 600}
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class Engine;

struct RecordedEvent {
  std::int64_t frame = 0;
  std::string kind;  // "tap", "back", "leave", "pointer" or "command"
  Vec2 point{};
  std::string line;  // a script command, for "command"
};

struct Recording {
  std::uint64_t seed = 1;
  std::string scene;
  std::vector<std::pair<std::string, std::int32_t>> settings;
  std::vector<RecordedEvent> events;
  std::int64_t end_frame = 0;

  // Starts noting the engine's input presses into `events`.
  void attach(Engine& engine);
  void detach(Engine& engine);
  void note_command(Engine& engine, const std::string& line);

  bool save(const std::filesystem::path& file, std::string& error) const;
  static bool load(const std::filesystem::path& file, Recording& out, std::string& error);
  // The same checks on a recording's text (one that came with a score); the
  // error then starts with `name`.
  static bool parse(const std::string& text, const std::string& name, Recording& out, std::string& error);
};

}  // namespace eng
