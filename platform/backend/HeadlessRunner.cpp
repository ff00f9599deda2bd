/*
 * Plays a replay, then a script, then a stretch of plain frames, and turns the outcome into an
 * exit code. Run joins a FrameDriver and a ScriptExecutor: a command sets up its wait, and Run
 * supplies the frames until the executor says it is done. Replayed events are applied before the
 * frame they belong to.
 */
#include "platform/backend/HeadlessRunner.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/backend/FrameDriver.h"
#include "platform/backend/QuitSignals.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/backend/ScriptExecutor.h"
#include "platform/render/Renderer.h"

namespace eng {
namespace {

// script_ holds a callback that captures `this`, so a Run must stay where it was built.
class Run {
 public:
  Run(Engine& engine, std::ostream& out, std::function<void(Engine&)> before = {}, std::int64_t budget = -1)
      : engine_(engine),
        driver_(engine, std::move(before)),
        script_(engine, out, [this](const std::string& file, int w, int h) { return screenshot(file, w, h); }),
        budget_(budget) {}
  ~Run() {
    // The renderer was made on this window, so it goes first.
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
  }

  // Runs one frame; false once the game has asked to quit.
  bool frame() {
    // A budget of 3 lets three frames run and refuses the fourth; a negative one never reaches 0,
    // so it sets no limit.
    if (budget_ == 0) return false;
    if (budget_ > 0) --budget_;
    return driver_.step();
  }
  bool frames(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i)
      if (!frame()) return false;
    return true;
  }

  // Returns an error message, "quit" when the game ended, or empty.
  std::string command(const ScriptCommand& c) {
    std::string err = script_.run(c);
    if (!err.empty()) return err;
    // The frames the command waits for run here, at once.
    for (;;) {
      switch (script_.next(err)) {
        case ScriptExecutor::Step::done: return {};
        case ScriptExecutor::Step::failed: return err;
        case ScriptExecutor::Step::frame:
          if (!frame()) {
            // Drops the unfinished wait, which would otherwise carry over into the next command.
            script_.reset();
            return "quit";
          }
          break;
      }
    }
  }

 private:
  std::string screenshot(const std::string& file, int width, int height) {
    // The window and renderer are made at the first screenshot and kept for later ones, so a run
    // without screenshots needs neither.
    if (!renderer_) {
      window_ = Renderer::make_offscreen_window(1280, 720);
      if (!window_) return std::string("screenshot: no offscreen window: ") + SDL_GetError();
      renderer_ = std::make_unique<Renderer>(engine_, window_);
    }
    std::string why;
    return renderer_->save_png(file, width, height, &why) ? "" : "screenshot: cannot write \"" + file + "\": " + why;
  }

  Engine& engine_;
  FrameDriver driver_;
  ScriptExecutor script_;
  std::int64_t budget_;  // frames left to run, or negative for no limit
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace

// Expects the events sorted by frame, since it stops at the first later one. With frame() at 41,
// events marked 42 are applied and one marked 45 waits; `next` remembers the place between calls.
void apply_recorded_events(Engine& engine, const Recording& replay, std::size_t& next) {
  const std::int64_t frame = engine.time().frame() + 1;
  while (next < replay.events.size() && replay.events[next].frame <= frame) {
    const RecordedEvent& e = replay.events[next++];
    if (e.kind == "tap") {
      engine.input().press_fire1();
    } else if (e.kind == "back") {
      engine.input().press_back();
    } else if (e.kind == "leave") {
      engine.input().press_leave();
    } else if (e.kind == "pointer") {
      engine.input().press_pointer(e.point);
    } else {
      std::vector<ScriptCommand> cmds;
      std::string err;
      if (parse_script(e.line, cmds, err) && cmds.size() == 1) {
        // The recorded line runs through the same code as a script's, in a Run with no hook or
        // frame limit; what it dumps is discarded.
        std::ostringstream sink;
        Run run(engine, sink);
        err = run.command(cmds[0]);
      }
      if (!err.empty()) engine.log().error("replay: \"" + e.line + "\": " + err);
    }
  }
}

int run_headless(Engine& engine, const HeadlessOptions& options, std::ostream& out) {
  QuitSignals::install();
  // Plays and stops are noted for the dumps only: a run that prints none keeps no notes.
  if (std::none_of(options.script.begin(), options.script.end(),
                   [](const ScriptCommand& c) { return c.verb == "dump"; }))
    engine.keep_sound_notes(false);
  Run run(engine, out, options.before_frame, options.max_frames);
  if (options.replay) {
    std::size_t next = 0;
    while (engine.time().frame() < options.replay->end_frame && !engine.quit_requested() && !QuitSignals::received()) {
      apply_recorded_events(engine, *options.replay, next);
      // Also ends the replay when the frame budget is spent, which the loop's condition does not
      // see.
      if (!run.frame()) break;
    }
  }
  for (const auto& c : options.script) {
    const std::string err = run.command(c);
    // "quit" is no error: the code after the loop still settles the exit status.
    if (err == "quit") break;
    if (!err.empty()) {
      std::cerr << "kovan-cycling: script line " << c.line << ": " << printable(err, 2000) << "\n";
      return 1;
    }
    if (engine.quit_requested() || QuitSignals::received()) break;
  }
  if (!engine.quit_requested() && !QuitSignals::received() && options.seconds > 0)
    run.frames(frames_in(options.seconds));
  // Ended by a signal: the caller makes the last save as after a quit.
  if (QuitSignals::received()) return QuitSignals::exit_status();
  if (!engine.failure().empty()) {
    std::cerr << "kovan-cycling: " << printable(engine.failure(), 2000) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace eng
