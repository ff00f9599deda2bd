// Script: the automation language of headless runs, one command a line
// ('#' starts a comment):
//   wait S | frames N | until PATH VALUE [MAX_S] | tap | back | click ACTION |
//   set KEY VALUE | spawn OBJECT X Y | dump | screenshot FILE | quit |
//   ads ... | services ...   (the simulated providers)
// Parsing checks every line before anything runs.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

// Parses a whole script; on error returns false and sets `error` to
// "script line N: ...".
bool parse_script(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace eng
