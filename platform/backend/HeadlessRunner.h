// HeadlessRunner: the frame loop without a window, at a fixed frame time of
// 1/60 s, driven by an automation script. Rendering happens only for
// screenshots (through SDL's offscreen video driver, no display needed).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/Recording.h"
#include "platform/headless/Script.h"

namespace eng {

class Engine;

struct HeadlessOptions {
  std::vector<ScriptCommand> script;
  double seconds = 0;                         // frames to run after the script
  const Recording* replay = nullptr;          // played back first, up to its last frame
  std::function<void(Engine&)> before_frame;  // runs before every frame (the autoplay bot)
  std::int64_t max_frames = -1;               // when not negative, the run stops after this many frames (fuzzing)
};

// Applies the recorded events that belong to the next frame (replays, in a
// window or headless). `next` is the index of the first event not yet applied.
void apply_recorded_events(Engine& engine, const Recording& replay, std::size_t& next);

// Runs the script; returns the process exit code (0, or 1 with a message on
// standard error when a command fails or the content is refused).
int run_headless(Engine& engine, const HeadlessOptions& options, std::ostream& out);

}  // namespace eng
