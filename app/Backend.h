// Backend: the ways this program runs the game, as the table main() picks
// from: headless (automation, tests, tools and benchmarks), a desktop window,
// and a web page in the browser build. Each entry says when it applies, what
// it readies before the engine is made, and its entry point: the runner of
// platform/backend it hands the started engine to (see FrameDriver.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/CommandLine.h"
#include "platform/backend/HeadlessRunner.h"
#include "platform/core/EngineParts.h"

namespace eng {
class Engine;
}

// What main() hands the chosen backend: the command line and what it made of it.
struct BackendRun {
  const CommandLine& cl;
  // The script, --seconds, the replay (null without --replay) and the
  // autoplay bot's turn before each frame (empty without --autoplay): every
  // backend honours the bot, the script and the replay as far as it runs them.
  // (The engine records every session itself: --record writes it.)
  const eng::HeadlessOptions& automation;
};

struct Backend {
  const char* name;
  // Whether it runs this command line; main() takes the first entry that does.
  bool (*applies)(const CommandLine& cl);
  // Readies the platform before the engine is made; false with a message.
  bool (*prepare)(const BackendRun& run, std::string& error);
  // The engine's parts on its platform.
  const eng::EngineParts& (*parts)();
  // The SDL systems started, with the sound, before the first scene; 0 for a
  // run with neither screen nor sound.
  std::uint32_t sdl_systems;
  // Whether the log is echoed to standard error without --verbose.
  bool echoes_log;
  // The entry point: runs the started engine; returns the exit code.
  int (*run)(eng::Engine& engine, const BackendRun& run);
};

// The backends of this build, in the order main() asks them; the last one
// applies to every command line.
std::span<const Backend> backends();
const Backend& choose_backend(const CommandLine& cl);
