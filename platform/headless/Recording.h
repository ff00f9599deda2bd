// Recording: a session written down so that it can be played back exactly:
// the engine's recording of it (RideRecording: seed, starting scene and
// settings, the game's version, every input with its frame: taps, the back
// key, the player leaving the game, pointer presses, keys, clicks and the
// automation commands that change state) and the frame it ends at.
//
// File format, JSON ("version" is the format's; a file without it is of
// version 1, as every recording was before the field existed):
//   {"version": 1, "game_version": "1.2.0", "seed": 1, "scene": "1", "settings": {"stored_coins": 40},
//    "events": [{"frame": 12, "kind": "tap"}, {"frame": 90, "kind": "pointer", "x": 640, "y": 360},
//               {"frame": 95, "kind": "command", "line": "click Coin_Genrator.Go"},
//               {"frame": 240, "kind": "leave"}],
//    "end_frame": 600}
//
// A recording comes from outside like a script and is checked like one when
// it is loaded: its command lines pass the script checks and are only the
// commands a session notes (presses of keys and buttons, clicks, settings,
// copies and the simulated providers'), never waits or file writes; every
// event lies within its frames; its scene is one of the content's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/RideRecording.h"

namespace eng {

class Engine;

struct Recording : RideRecording {
  std::int64_t end_frame = 0;

  // The engine's recording of the session so far, ending now.
  static Recording of(Engine& engine);

  // Empty when the recording's scene is one of `scenes` (the content's), else why not.
  std::string check_scene(const std::vector<std::string>& scenes) const;

  // Writes the recording whole or not at all (a link is followed to its file,
  // anything but a regular file refused); false with `error` when it cannot.
  bool save(const std::filesystem::path& file, std::string& error) const;
  static bool load(const std::filesystem::path& file, Recording& out, std::string& error);
  // The same checks on a recording's text (one that came with a score); the
  // error then starts with `name`.
  static bool parse(const std::string& text, const std::string& name, Recording& out, std::string& error);
};

}  // namespace eng
