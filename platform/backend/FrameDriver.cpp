/*
 * Runs the engine in frames of one fixed length, calling the caller's hook before each, and
 * converts seconds to frame counts.
 */
#include "platform/backend/FrameDriver.h"

#include <cmath>
#include <utility>

#include "platform/backend/QuitSignals.h"
#include "platform/core/Engine.h"

namespace eng {

// Rounds to the nearest frame: 0.99 s is 59.4 frames, giving 59.
std::int64_t frames_in(double seconds) { return std::llround(seconds / frame_time); }

FrameDriver::FrameDriver(Engine& engine, Hook before_frame) : engine_(engine), before_(std::move(before_frame)) {}

bool FrameDriver::step() {
  if (before_) before_(engine_);
  engine_.frame(frame_time);
  return !engine_.quit_requested() && QuitSignals::received() == 0;
}

bool FrameDriver::steps(std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i)
    if (!step()) return false;
  return true;
}

}  // namespace eng
