// The one way tests and benchmarks drive the engine: frames of 1/60 s, the
// game's own frame rate, and scene objects written as the scene files write
// them (name, tag, position, components, children). Free of gtest, so bench/
// includes it too.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/core/Engine.h"

namespace test {

using json = nlohmann::ordered_json;

inline constexpr double frame_dt = 1.0 / 60.0;

// Frames of 1/60 s in `seconds`, to the nearest frame.
inline int frames_in(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

// Runs `n` frames of `dt`: 1/60 s unless a test needs another step.
inline void step_frames(eng::Engine& engine, int n = 1, double dt = frame_dt) {
  for (int i = 0; i < n; ++i) engine.frame(dt);
}

// Runs `seconds` of game time in frames of 1/60 s.
inline void step_seconds(eng::Engine& engine, double seconds) { step_frames(engine, frames_in(seconds)); }

// One object of a scene file. The tag, an inactive start and the children are
// written only when they differ from the loader's defaults.
inline json object(const std::string& name, json position, json components = json::array(), const std::string& tag = "",
                   bool active = true, json children = json::array()) {
  json o = {{"name", name}, {"position", std::move(position)}, {"components", std::move(components)}};
  if (!tag.empty()) o["tag"] = tag;
  if (!active) o["active"] = false;
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

}  // namespace test
