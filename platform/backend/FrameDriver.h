// FrameDriver: the frame loop body every backend runs. A backend owns the
// clock and the events of its platform and calls step() once for each frame
// that is due; every frame is `frame_time` long, so a ride is the same frames
// in a window, headless and in the browser.
//
// The backends, each one file pair in this folder with its entry point (the
// program picks one from its table, app/Backend.h):
//   - WindowRunner, the desktop window:
//       int run_window(Engine&, const WindowOptions&);
//   - HeadlessRunner, the automation runs (tests, tools, benchmarks), no window:
//       int run_headless(Engine&, const HeadlessOptions&, std::ostream& out);
//   - BrowserRunner, the web page (only in the WebAssembly build):
//       int run_browser(Engine&, const BrowserOptions&);
// Each entry point returns the process exit code: 0, or 1 when engine.failure()
// is set or the loop cannot start (headless: also when a script command
// fails). run_browser returns only then: otherwise it hands the loop to the
// page, and the caller's frame stays as it is for as long as the page lives.
// What each one provides:
//   - its events turned into engine input (Input::press_pointer with the
//     point on the 1280x720 reference overlay, press_fire1, press_back;
//     headless: the script's commands);
//   - a FrameDriver, stepped once per due frame, with the caller's
//     `before_frame` hook (the autoplay bot, a replay) passed on;
//   - drawing, if it has a screen: a Renderer, drawn after the frames of a turn
//     (headless: only for a screenshot);
//   - engine.settings().flush() when the game stops or loses the screen
//     (headless has no screen: the program's last save follows its run).
// The engine itself is made with platform_parts() (PlatformParts.h), or a
// table of the backend's own when its platform keeps settings elsewhere
// (browser_parts(), which copies the data folder to the browser's storage).
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

class Engine;

// The length of every frame, in seconds of unscaled time.
inline constexpr double frame_time = 1.0 / 60.0;

// The number of whole frames closest to `seconds`.
std::int64_t frames_in(double seconds);

class FrameDriver {
 public:
  using Hook = std::function<void(Engine&)>;

  explicit FrameDriver(Engine& engine, Hook before_frame = {});

  // Runs one frame (the hook, then the engine's frame); false once the game
  // has asked to quit or a signal has asked it to end (QuitSignals).
  bool step();
  // Runs up to `n` frames; false when the game asked to quit on the way.
  bool steps(std::int64_t n);

  Engine& engine() const { return engine_; }

 private:
  Engine& engine_;
  Hook before_;
};

}  // namespace eng
