// CommandLine: the program's flags, parsed with one clear message for a bad one.
#pragma once

#include <cstdint>
#include <string>

struct CommandLine {
  bool help = false, version = false, headless = false, fullscreen = false, verbose = false;
  bool check_content = false, autoplay = false, list_power_ups = false;
  std::string scene, data_dir, content_dir, script, record, replay;
  std::string services, link;  // the online services' address, and a link code to redeem there
  std::uint64_t seed = 1;
  bool seed_given = false;  // --seed named the seed
  double seconds = 0;
};

// Returns an error message, or an empty string.
std::string parse_command_line(int argc, char** argv, CommandLine& out);
// The --help text: every flag with one line.
std::string command_line_help();

// 64 bits from the system's entropy (getentropy: the kernel's generator, or
// crypto.getRandomValues in a web page); from the clock when there is none.
std::uint64_t system_entropy_seed();
// True when the session's seed is to come from the system's entropy: a window
// or a page played by hand, naming no --seed and running no script or replay.
// Headless runs, scripts and replays keep their seed, so their rides repeat.
bool wants_fresh_seed(const CommandLine& cl);
// Sets cl.seed from `entropy` when wants_fresh_seed(cl); a --record file then
// keeps the seed the session really used.
void choose_seed(CommandLine& cl, std::uint64_t (*entropy)() = system_entropy_seed);
