// CommandLine: the program's flags, parsed with one clear message for a bad one.
#pragma once

#include <cstdint>
#include <string>

struct CommandLine {
  bool help = false, version = false, headless = false, fullscreen = false, verbose = false;
  bool check_content = false, autoplay = false, list_power_ups = false;
  std::string scene, data_dir, content_dir, script, record, replay;
  std::uint64_t seed = 1;
  double seconds = 0;
};

// Returns an error message, or an empty string.
std::string parse_command_line(int argc, char** argv, CommandLine& out);
// The --help text: every flag with one line.
std::string command_line_help();
