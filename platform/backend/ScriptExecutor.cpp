/*
 * Carries out script commands against the engine without running frames itself. run() acts at once
 * or stores a wait, either a frame count or a path with an expected value; the caller then calls
 * next() until it stops answering `frame`, running one frame for each such answer. An empty string
 * from run() means success, and reset() drops a wait the caller gives up.
 */
#include "platform/backend/ScriptExecutor.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/backend/FrameDriver.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"
#include "platform/core/Settings.h"
#include "platform/headless/Dump.h"
#include "platform/services/ServicesAutomation.h"

namespace eng {

namespace {
// Keys and log lines may hold bytes that are not UTF-8 (a script can set any
// key): they are shown replaced, not thrown on.
std::string json_text(const nlohmann::ordered_json& j) {
  // Indent -1 writes the value on one line.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Commands that change the game's state other than by a press (which the
// engine notes itself): the session's recording keeps their lines.
bool changes_state(const std::string& verb) {
  // A new verb that alters the game directly belongs here too, or replays of the recording would
  // miss its effect.
  return verb == "click" || verb == "set" || verb == "spawn" || verb == "ads" || verb == "services";
}

std::string line_of(const ScriptCommand& c) {
  std::string line = c.verb;
  for (const auto& a : c.args) line += " " + a;
  return line;
}
}  // namespace

ScriptExecutor::ScriptExecutor(Engine& engine, std::ostream& dumps, Screenshot screenshot)
    : engine_(engine), dumps_(dumps), screenshot_(std::move(screenshot)) {}

void ScriptExecutor::reset() {
  frames_left_ = 0;
  until_path_.reset();
}

// The arguments are indexed by position, so `c` must already hold as many as its verb needs.
std::string ScriptExecutor::run(const ScriptCommand& c) {
  const auto& a = c.args;
  // Noted before the command is tried, so a line that then fails is recorded as well.
  if (changes_state(c.verb)) engine_.recording().note_command(engine_.time().frame(), line_of(c));
  double d = 0;
  std::int64_t n = 0;
  if (c.verb == "wait") {
    if (!parse_number(a[0], 0, max_seconds, d)) return "wait: \"" + printable(a[0]) + "\" is not a number of seconds";
    // Only the count is set here; next() hands the frames out: 0.5 s becomes 30.
    frames_left_ = frames_in(d);
    return {};
  }
  if (c.verb == "frames") {
    if (!parse_whole(a[0], 0, max_frames, n)) return "frames: \"" + printable(a[0]) + "\" is not a count";
    frames_left_ = n;
    return {};
  }
  if (c.verb == "until") {
    UntilArgs u;
    std::string err;
    if (!split_until(c, u, err)) return err;
    nlohmann::ordered_json expected;
    if (!parse_json_text(u.value, expected).empty()) return "until: \"" + printable(u.value) + "\" is not a JSON value";
    // A set until_path_ is what tells next() that a condition is pending.
    until_path_ = a[0];
    until_expected_ = std::move(expected);
    until_text_ = u.value;
    until_max_s_ = u.max_seconds;
    until_limit_ = frames_in(u.max_seconds);
    until_frames_ = 0;
    return {};
  }
  if (c.verb == "tap") {
    engine_.input().press_fire1();
    return {};
  }
  if (c.verb == "back") {
    engine_.input().press_back();
    return {};
  }
  if (c.verb == "leave") {
    engine_.input().press_leave();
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
    // std::endl flushes, so a reader on a pipe gets the dump before the game goes on.
    dumps_ << json_text(make_dump(engine_, true)) << std::endl;
    return {};
  }
  if (c.verb == "screenshot") {
    // These stand when the command gives a name without a size.
    std::int64_t w = 1280, h = 720;
    if (a.size() == 3 && (!parse_whole(a[1], 160, 7680, w) || !parse_whole(a[2], 90, 4320, h)))
      return "screenshot: no such size";
    return screenshot_(a[0], static_cast<int>(w), static_cast<int>(h));
  }
  // Not an error text: the caller compares with this word to end the script.
  if (c.verb == "quit") return "quit";
  if (c.verb == "ads" || c.verb == "services") {
    std::vector<std::string> words{c.verb};
    words.insert(words.end(), a.begin(), a.end());
    return services_command(engine_, words);
  }
  return "unknown command \"" + c.verb + "\"";
}

ScriptExecutor::Step ScriptExecutor::next(std::string& error) {
  if (frames_left_ > 0) {
    --frames_left_;
    return Step::frame;
  }
  if (!until_path_) return Step::done;
  // Taken anew at each check and compared as JSON values, not text, so 1 matches 1.0.
  const nlohmann::ordered_json last = dump_path(make_dump(engine_, false), *until_path_);
  if (last == until_expected_) {
    until_path_.reset();
    return Step::done;
  }
  // The state is checked before the first frame is asked for. With a limit of 1 s, 60 checks fail
  // and ask for a frame each; the 61st sees until_frames_ at 60 and gives up.
  if (until_frames_++ >= until_limit_) {
    error = "until " + printable(*until_path_) + " " + printable(until_text_) + ": not reached after " +
            nlohmann::json(until_max_s_).dump() + " s; last value " + json_text(last);
    until_path_.reset();
    return Step::failed;
  }
  return Step::frame;
}

}  // namespace eng
