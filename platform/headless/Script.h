// Script: the automation language of headless runs, one command a line
// ('#' starts a comment):
//   wait S | frames N | until PATH VALUE [MAX_S] | tap | back | click ACTION |
//   leave       (the window loses its focus, the page is hidden) |
//   set KEY VALUE | spawn OBJECT X Y | dump | screenshot FILE [W H] | quit |
//   ads ... | services ...   (the simulated providers) |
//   key NAME    (up down left right tab shift-tab enter space escape) |
//   pad BUTTON  (up down left right a b start: a game controller)
// Parsing checks every line before anything runs, numbers included: times
// from 0 to a day, frame counts of at most a day, positions within the
// world's bounds, at most max_spawns copies; whatever it accepts the runner
// can carry out. A line is at most max_line_length bytes and a script
// max_script_length.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Input.h"

namespace eng {

// What a "key NAME" or "pad BUTTON" line presses: the back key, or a command
// of the screens. False for a name that is neither.
struct ScriptPress {
  bool back = false;
  Input::Command command = Input::Command::accept;
};
bool script_press(const std::string& verb, const std::string& name, ScriptPress& out);

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

// Parses a whole script; on error returns false and sets `error` to
// "script line N: ...".
bool parse_script(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// The parts of an `until` command: the JSON value text and the time limit.
struct UntilArgs {
  std::string value;
  double max_seconds = 60;
};
// Splits a checked `until` command; false and `error` for a malformed one.
bool split_until(const ScriptCommand& c, UntilArgs& out, std::string& error);

}  // namespace eng
