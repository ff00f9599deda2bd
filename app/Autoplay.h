// Autoplay: a simple bot that plays the game through the same inputs a player
// has. In the ride it jumps the obstacles it sees ahead, watches offered
// videos and declines paid continues; on the other screens it presses on
// (play, close help, restart after a game over). Soaks and benchmarks use it.
#pragma once

#include <cstdint>

namespace eng {
class Engine;
}  // namespace eng

class Autoplay {
 public:
  // Looks at the scene and queues the presses of the next frame.
  void before_frame(eng::Engine& engine);

 private:
  void ride(eng::Engine& engine);
  void click(eng::Engine& engine, const char* action);

  std::int64_t last_press_frame_ = -1000;
  std::int64_t game_over_since_ = -1;
  std::int64_t pause_since_ = -1;
};
