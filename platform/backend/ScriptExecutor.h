// ScriptExecutor: carries out automation script commands against the engine,
// the same way for every backend that runs scripts (the headless runner and
// the browser page).
//
// run(command) does what a command does at once: a press, a click, a setting,
// a spawn, a dump, a screenshot, a provider command. Commands that run frames
// ("wait", "frames", "until") only record what they wait for; the backend then
// asks next() before each frame and runs one frame for each Step::frame, so a
// backend that must give the browser back its thread can spread the frames
// over several turns. The backend brings what differs between them: where a
// dump is written and how a screenshot is taken.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "platform/headless/Script.h"

namespace eng {

class Engine;

class ScriptExecutor {
 public:
  // Takes a screenshot into FILE at the given size: an error text or empty.
  using Screenshot = std::function<std::string(const std::string& file, int width, int height)>;

  ScriptExecutor(Engine& engine, std::ostream& dumps, Screenshot screenshot);

  // Carries out one command. Returns an error text, "quit" when the script
  // ends the game, or empty. The numbers were checked when the script was
  // parsed; a command that comes another way (a recording, the page) went
  // through the same parser.
  std::string run(const ScriptCommand& c);

  enum class Step { frame, done, failed };
  // What the last command still needs: one more frame, nothing (done), or it
  // failed (an `until` not reached in time; `error` says why).
  Step next(std::string& error);
  // Drops whatever the last command was still waiting for.
  void reset();

 private:
  Engine& engine_;
  std::ostream& dumps_;
  Screenshot screenshot_;
  std::int64_t frames_left_ = 0;
  // A pending `until`: the dump path, the value awaited, its text and limit.
  std::optional<std::string> until_path_;
  nlohmann::ordered_json until_expected_;
  std::string until_text_;
  double until_max_s_ = 0;
  std::int64_t until_limit_ = 0, until_frames_ = 0;
};

}  // namespace eng
