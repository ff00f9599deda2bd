// WindowRunner: the desktop frame loop. A resizable window titled "Kovan
// Cycling"; SDL events become engine input through EventInput (mouse and
// touch presses through the letterbox, the keys and game controllers working
// the focus ring, Escape and the Android back key as back); F11 and Alt+Enter toggle fullscreen. The engine runs fixed 1/60 s frames
// paced to the real clock, and stops (saving the settings) while the window
// has no focus or is minimised. Losing the focus, or being minimised, first
// tells the game the player left (the ride opens its pause panel) in one more
// frame, drawn while the window waits.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Engine;

struct WindowOptions {
  bool fullscreen = false;
  int width = 1280, height = 720;
  // Runs before the frames of every loop turn (tools, recordings).
  std::function<void(Engine&)> before_frame;
  // Whether leaving the window reaches the game; a replay keeps to the
  // leavings it recorded.
  bool pause_on_leave = true;
};

// Starts SDL's video for a window; empty, or why there is no display to open
// one on: SDL falls back to a driver that shows nothing (offscreen, dummy)
// when no display answers, and a window there would run unseen for ever.
std::string start_window_video();

// Runs until the game quits or the window closes; 0, or 1 when the engine
// reported a failure.
int run_window(Engine& engine, const WindowOptions& opts);

}  // namespace eng
