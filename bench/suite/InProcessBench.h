// InProcessBench: the measurements the suite makes in its own process, each
// with its floor measured right beside it: the ride's physics tick against a
// bare Box2D world copied body for body from it, a settings write against a
// locked map assignment, each scene's load against parsing its file.
#pragma once

#include <string>
#include <vector>

namespace benchlog {

struct PhysicsFigures {
  double game_us = 0, bare_us = 0;  // per tick: the mean of `ticks` timed ticks each
  int ticks = 0, period = 0;        // the two worlds take turns every `period` ticks
  int bodies = 0, enabled = 0, fixtures = 0, dynamic = 0, moved = 0;
  // After the timed ticks: bodies enabled and contacts touching in each world.
  int game_enabled_end = 0, game_touching_end = 0, bare_enabled_end = 0, bare_touching_end = 0;
  std::string error;
};
// Rides scene "1" with the autoplay bot for a while, then times ticks of its
// physics world against the bare copy, moving the same bodies the same way.
PhysicsFigures physics_tick();

struct RidePhysicsFigures {
  double steps = 0, frames = 0, seconds = 0;
  double world_us = 0, box2d_us = 0;  // per step, the means over every step of the ride
  double ride_s = 0;                  // wall time of the whole in-process ride (every frame's work)
  double box2d_ride_s = 0;            // the same for the ride that timed Box2D's steps
  std::string error;
};
// Rides scene "1" with the autoplay bot for `seconds` of game time twice, the
// same deterministic ride: once timing every physics step of the game (its
// step with its contact dispatch), once timing Box2D's own step inside each of
// the same steps. Each side carries the same two clock reads a step.
RidePhysicsFigures ride_physics(double seconds);

struct StoreFigures {
  double write_ns = 0, floor_ns = 0;
};
StoreFigures store_write();

// Child mode: writes settings in a loop for about a second between two marker
// system calls (write(-1, "kc-bench-begin"...) and "kc-bench-end"); prints
// the frame thread's context switches in between.
int store_syscalls_child();

struct SceneLoad {
  std::string name;
  double load_ms = 0, parse_ms = 0;
  std::string error;
};
std::vector<SceneLoad> scene_loads();

}  // namespace benchlog
