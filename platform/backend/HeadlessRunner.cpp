#include "platform/backend/HeadlessRunner.h"

#include <SDL.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "platform/backend/FrameDriver.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/core/Settings.h"
#include "platform/headless/Dump.h"
#include "platform/render/Renderer.h"
#include "platform/services/ServicesAutomation.h"

namespace eng {
namespace {

std::string line_of(const ScriptCommand& c) {
  std::string line = c.verb;
  for (const auto& a : c.args) line += " " + a;
  return line;
}

class Run {
 public:
  Run(Engine& engine, std::ostream& out, Recording* record, std::function<void(Engine&)> before = {},
      std::int64_t budget = -1)
      : engine_(engine), out_(out), record_(record), driver_(engine, std::move(before)), budget_(budget) {}
  ~Run() {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
  }

  // Runs one frame; false once the game has asked to quit.
  bool frame() {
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
    const auto& a = c.args;
    const bool changes_state = c.verb == "click" || c.verb == "set" || c.verb == "spawn" || c.verb == "ads" ||
                               c.verb == "services";
    if (record_ && changes_state) record_->note_command(engine_, line_of(c));
    // The numbers were checked when the script was parsed; a command that
    // comes another way (a recording) went through the same parser.
    double d = 0;
    std::int64_t n = 0;
    if (c.verb == "wait") {
      if (!parse_number(a[0], 0, max_seconds, d)) return "wait: \"" + printable(a[0]) + "\" is not a number of seconds";
      return frames(frames_in(d)) ? "" : "quit";
    }
    if (c.verb == "frames") {
      if (!parse_whole(a[0], 0, max_frames, n)) return "frames: \"" + printable(a[0]) + "\" is not a count";
      return frames(n) ? "" : "quit";
    }
    if (c.verb == "until") return until(c);
    if (c.verb == "tap") {
      engine_.input().press_fire1();
      return {};
    }
    if (c.verb == "back") {
      engine_.input().press_back();
      return {};
    }
    if (c.verb == "key" || c.verb == "pad") {
      ScriptPress press;
      if (!script_press(c.verb, a[0], press)) return "no " + c.verb + " \"" + printable(a[0]) + "\"";
      if (press.back)
        engine_.input().press_back();
      else
        engine_.input().press_command(press.command);
      return {};
    }
    if (c.verb == "click") return engine_.queue_click(a[0]);
    if (c.verb == "set") {
      std::int32_t v = 0;
      if (!parse_int32(a[1], v)) return "set: \"" + a[1] + "\" is not a 32-bit whole number";
      engine_.settings().write(a[0], v);
      return {};
    }
    if (c.verb == "spawn") {
      Scene* scene = engine_.scene();
      GameObject* original = scene ? scene->find(a[0]) : nullptr;
      if (!original) return "spawn: no object named \"" + a[0] + "\"";
      double x = 0, y = 0;
      if (!parse_number(a[1], -world_limit, world_limit, x) || !parse_number(a[2], -world_limit, world_limit, y))
        return "spawn: the position is outside the world";
      scene->instantiate(*original, {static_cast<float>(x), static_cast<float>(y), 0}, original->rotation());
      return {};
    }
    if (c.verb == "dump") {
      // Keys and log lines may hold bytes that are not UTF-8 (a script can set
      // any key): they are shown replaced, not thrown on.
      out_ << make_dump(engine_, true).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
           << std::endl;
      return {};
    }
    if (c.verb == "screenshot") {
      std::int64_t w = 1280, h = 720;
      if (a.size() == 3 && (!parse_whole(a[1], 160, 7680, w) || !parse_whole(a[2], 90, 4320, h)))
        return "screenshot: no such size";
      return screenshot(a[0], static_cast<int>(w), static_cast<int>(h));
    }
    if (c.verb == "quit") return "quit";
    if (c.verb == "ads" || c.verb == "services") {
      std::vector<std::string> words{c.verb};
      words.insert(words.end(), a.begin(), a.end());
      return services_command(engine_, words);
    }
    return "unknown command \"" + c.verb + "\"";
  }

 private:
  std::string until(const ScriptCommand& c) {
    const std::string& path = c.args[0];
    UntilArgs u;
    std::string err;
    if (!split_until(c, u, err)) return err;
    const std::string& value_text = u.value;
    nlohmann::ordered_json expected;
    if (!parse_json_text(value_text, expected).empty())
      return "until: \"" + printable(value_text) + "\" is not a JSON value";
    const double max_s = u.max_seconds;
    const std::int64_t limit = frames_in(max_s);
    nlohmann::ordered_json last;
    for (std::int64_t i = 0;; ++i) {
      last = dump_path(make_dump(engine_, false), path);
      if (last == expected) return {};
      if (i >= limit)
        return "until " + printable(path) + " " + printable(value_text) + ": not reached after " +
               nlohmann::json(max_s).dump() + " s; last value " +
               last.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      if (!frame()) return "quit";
    }
  }

  std::string screenshot(const std::string& file, int width, int height) {
    if (!renderer_) {
      window_ = Renderer::make_offscreen_window(1280, 720);
      if (!window_) return std::string("screenshot: no offscreen window: ") + SDL_GetError();
      renderer_ = std::make_unique<Renderer>(engine_, window_);
    }
    return renderer_->save_png(file, width, height) ? "" : "screenshot: could not write \"" + file + "\"";
  }

  Engine& engine_;
  std::ostream& out_;
  Recording* record_;
  FrameDriver driver_;
  std::int64_t budget_;  // frames left to run, or negative for no limit
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace

void apply_recorded_events(Engine& engine, const Recording& replay, std::size_t& next) {
  const std::int64_t frame = engine.time().frame() + 1;
  while (next < replay.events.size() && replay.events[next].frame <= frame) {
    const RecordedEvent& e = replay.events[next++];
    if (e.kind == "tap") {
      engine.input().press_fire1();
    } else if (e.kind == "back") {
      engine.input().press_back();
    } else if (e.kind == "pointer") {
      engine.input().press_pointer(e.point);
    } else {
      std::vector<ScriptCommand> cmds;
      std::string err;
      if (parse_script(e.line, cmds, err) && cmds.size() == 1) {
        std::ostringstream sink;
        Run run(engine, sink, nullptr);
        err = run.command(cmds[0]);
      }
      if (!err.empty()) engine.log().error("replay: \"" + e.line + "\": " + err);
    }
  }
}

int run_headless(Engine& engine, const HeadlessOptions& options, std::ostream& out) {
  Run run(engine, out, options.record, options.before_frame, options.max_frames);
  if (options.replay) {
    std::size_t next = 0;
    while (engine.time().frame() < options.replay->end_frame && !engine.quit_requested()) {
      apply_recorded_events(engine, *options.replay, next);
      if (!run.frame()) break;
    }
  }
  for (const auto& c : options.script) {
    const std::string err = run.command(c);
    if (err == "quit") break;
    if (!err.empty()) {
      std::cerr << "kovan-cycling: script line " << c.line << ": " << printable(err, 2000) << "\n";
      return 1;
    }
    if (engine.quit_requested()) break;
  }
  if (!engine.quit_requested() && options.seconds > 0) run.frames(frames_in(options.seconds));
  if (!engine.failure().empty()) {
    std::cerr << "kovan-cycling: " << printable(engine.failure(), 2000) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace eng
