/*
 * Turns the program's arguments into a CommandLine and settles the session's seed.
 * parse_command_line walks the arguments once, left to right, and returns at the first bad one
 * with a message; an empty string means success. Rules that involve two options are tested after
 * the walk, so the order of the options does not matter to them. choose_seed belongs after
 * parsing, because it decides from the parsed flags whether to replace the seed.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>

#include "platform/core/InputLimits.h"

namespace {

// from_chars takes no leading space or sign for an unsigned number and reports overflow through
// ec. It stops quietly at the first character that does not fit, so "12x" parses as 12 with p on
// the "x"; comparing p with end is what rejects it. `out` may already be changed when this returns
// false.
bool parse_seed(const char* text, std::uint64_t& out) {
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, out);
  return *text != 0 && ec == std::errc() && p == end;
}

// "http://" or "https://", a host, and nothing that is not printable ASCII.
bool valid_services_url(const std::string& url) {
  const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  const std::size_t host = url.find("//") + 2;
  if (!scheme || url.size() <= host || url.size() > 256 || url[host] == '/') return false;
  // Bytes above 127 fail whichever way the platform treats char: as negative values they are below
  // the space, as positive ones above '~'.
  for (char c : url)
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

std::string command_line_help() {
  return "Usage: kovan-cycling [OPTIONS]\n"
         "A 2D side-scrolling cycling runner: tap (click, touch or Space) to jump, tap again in the air to jump "
         "again.\n"
         "\n"
         "  --help               show this help and exit\n"
         "  --version            show the version and exit\n"
         "  --fullscreen         start in desktop fullscreen (F11 or Alt+Enter toggles)\n"
         "  --windowed           start in a window (the default)\n"
         "  --data-dir DIR       keep saved progress in DIR (default $XDG_DATA_HOME/kovan-cycling)\n"
         "  --content-dir DIR    read scenes, pictures and sounds from DIR\n"
         "  --seed N             seed of every random draw (default: a new one each launch in a window,\n"
         "                       1 headless, with --script or --replay)\n"
         "  --headless           run without a window, at a fixed frame time of 1/60 s\n"
         "  --scene NAME         open the scene NAME instead of the loading screen\n"
         "  --script FILE|-      run the automation script FILE (or standard input), headless\n"
         "  --seconds S          headless: run S more seconds after the script\n"
         "  --autoplay           let a simple bot ride (jumps obstacles, watches offered videos)\n"
         "  --record FILE        write the session's seed, scene, settings and inputs to FILE\n"
         "  --replay FILE        play a recorded session back exactly (a --script runs after it)\n"
         "  --check-content      check every scene of the content folder and exit (non-zero on findings)\n"
         "  --list-power-ups     print the ride scene's power-up templates, one a line, and exit\n"
         "  --services URL       use the online services at URL (http://HOST:PORT) instead of playing offline\n"
         "  --link CODE          with --services: sign in as the player whose other device showed CODE\n"
         "  --verbose            write log lines to standard error\n"
         "\n"
         "Exit status: 0 when all went well, 1 when the game or its content failed, 2 for a bad\n"
         "command line, script or recording, 3 when saved progress could not be written (the\n"
         "values that were not saved are named on standard error).\n";
}

std::string parse_command_line(int argc, char** argv, CommandLine& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as it stands and moves i past it, so the loop does not read it as an
    // option. That is how the lone "-" of --script gets through. At the end of the arguments it
    // returns false and leaves `into` alone.
    auto value = [&](std::string& into) -> bool {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--windowed") {
      out.fullscreen = false;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--verbose") {
      out.verbose = true;
    } else if (a == "--autoplay") {
      out.autoplay = true;
    } else if (a == "--record") {
      if (!value(out.record) || out.record.empty()) return "--record needs a file name";
    } else if (a == "--replay") {
      if (!value(out.replay) || out.replay.empty()) return "--replay needs a file name";
    } else if (a == "--services") {
      if (!value(out.services) || !valid_services_url(out.services))
        return "--services needs an address such as http://127.0.0.1:8787";
      while (out.services.back() == '/') out.services.pop_back();
    } else if (a == "--link") {
      if (!value(out.link) || out.link.empty()) return "--link needs the code the other device shows";
    } else if (a == "--check-content") {
      out.check_content = true;
    } else if (a == "--list-power-ups") {
      out.list_power_ups = true;
    } else if (a == "--scene") {
      if (!value(out.scene)) return "--scene needs a scene name";
    } else if (a == "--data-dir") {
      if (!value(out.data_dir) || out.data_dir.empty()) return "--data-dir needs a folder";
    } else if (a == "--content-dir") {
      if (!value(out.content_dir) || out.content_dir.empty()) return "--content-dir needs a folder";
    } else if (a == "--script") {
      if (!value(out.script) || out.script.empty()) return "--script needs a file name (or - for standard input)";
      // A script implies a headless run, with or without --headless on the command line.
      out.headless = true;
    } else if (a == "--seed") {
      std::string v;
      // Remembers whether a value was there at all, so that the message quotes a bad value but not
      // a missing one.
      const bool given = value(v);
      if (!given || !parse_seed(v.c_str(), out.seed))
        return "--seed needs a whole number from 0 to 18446744073709551615" +
               (given ? ", not \"" + eng::printable(v) + "\"" : std::string());
      out.seed_given = true;
    } else if (a == "--seconds") {
      std::string v;
      const bool given = value(v);
      if (!given || !eng::parse_number(v, 0, eng::max_seconds, out.seconds))
        return "--seconds needs a number of seconds from 0 to " +
               std::to_string(static_cast<long long>(eng::max_seconds)) +
               (given ? ", not \"" + eng::printable(v) + "\"" : std::string());
    } else {
      return "unknown option \"" + eng::printable(a) + "\"";
    }
  }
  if (!out.link.empty() && out.services.empty()) return "--link needs --services (the server the code is from)";
  if (!out.services.empty() && !out.replay.empty()) return "--services cannot be used with --replay";
  return {};
}

std::uint64_t system_entropy_seed() {
  std::uint64_t seed = 0;
  // getentropy returns 0 on success. The fallback mixes the wall clock with the steady clock, so
  // the seed does not hang on one of them alone.
  if (getentropy(&seed, sizeof seed) == 0) return seed;
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool wants_fresh_seed(const CommandLine& cl) {
  // The parser already sets headless for a script, so the script test matters for a CommandLine
  // filled in some other way.
  return !cl.seed_given && !cl.headless && cl.script.empty() && cl.replay.empty();
}

// Otherwise cl.seed keeps what it had: the value of --seed, or the default of 1. The entropy
// source is a parameter, so a caller can pass a function with a known result.
void choose_seed(CommandLine& cl, std::uint64_t (*entropy)()) {
  if (wants_fresh_seed(cl)) cl.seed = entropy();
}
