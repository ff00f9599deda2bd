// The command line: every flag of --help parses, bad ones get one message.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace test {
namespace {

// Feeds hand-written argument lists to parse_command_line and compares the filled-in options or
// the returned message with literal expectations. parse turns a list into argc and argv and
// returns the options; the message goes out only when the caller passes a pointer for it. The
// tests share no state, and the help test skips parse and searches the help text itself.
CommandLine parse(std::vector<std::string> args, std::string* err = nullptr) {
  // argv[0] is by convention the program's name, so the first flag has to stand at index 1.
  args.insert(args.begin(), "kovan-cycling");
  std::vector<char*> argv;
  // The pointers lead into the strings held by args, so args must not grow or change between this
  // loop and the parse call.
  for (auto& a : args) argv.push_back(a.data());
  CommandLine cl;
  const std::string e = parse_command_line(static_cast<int>(argv.size()), argv.data(), cl);
  if (err) *err = e;
  return cl;
}

}  // namespace

TEST(CommandLine, ParsesFlags) {
  const auto cl = parse({"--headless", "--scene", "1", "--seed", "42", "--data-dir", "/tmp/d", "--seconds", "2.5",
                         "--fullscreen", "--autoplay", "--record", "r.json"});
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.scene, "1");
  EXPECT_EQ(cl.seed, 42u);
  EXPECT_EQ(cl.data_dir, "/tmp/d");
  EXPECT_DOUBLE_EQ(cl.seconds, 2.5);
  EXPECT_TRUE(cl.fullscreen);
  EXPECT_TRUE(cl.autoplay);
  EXPECT_EQ(cl.record, "r.json");
  EXPECT_FALSE(parse({"--fullscreen", "--windowed"}).fullscreen);
  EXPECT_TRUE(parse({"--list-power-ups"}).list_power_ups);
  // The server's address loses a trailing slash; without --services the game plays offline.
  const auto online = parse({"--services", "http://127.0.0.1:8787/", "--link", "7KQ4-MX2P"});
  EXPECT_EQ(online.services, "http://127.0.0.1:8787");
  EXPECT_EQ(online.link, "7KQ4-MX2P");
  EXPECT_TRUE(parse({}).services.empty());
}

TEST(CommandLine, RefusesBadFlags) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--nope"}, "unknown option \"--nope\""},
      {{"--seed", "x"}, "--seed needs a whole number"},
      {{"--seed"}, "--seed needs a whole number"},
      {{"--seconds", "-1"}, "--seconds needs a number"},
      {{"--scene"}, "--scene needs a scene name"},
      {{"--replay"}, "--replay needs a file name"},
      // Numbers out of range or not finite, and empty names.
      {{"--seconds", "inf"}, "--seconds needs a number of seconds from 0 to 86400, not \"inf\""},
      {{"--seconds", "1e308"}, "not \"1e308\""},
      {{"--seconds", "nan"}, "not \"nan\""},
      {{"--seconds", "86400.5"}, "not \"86400.5\""},
      {{"--seconds"}, "--seconds needs a number of seconds from 0 to 86400"},
      {{"--seed", ""}, "--seed needs a whole number"},
      {{"--seed", "18446744073709551616"}, "not \"18446744073709551616\""},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--content-dir", ""}, "--content-dir needs a folder"},
      {{"--script", ""}, "--script needs a file name"},
      {{"--record", ""}, "--record needs a file name"},
      // Online services: an http(s) address with a host, a code only with a server, never in a replay.
      {{"--services"}, "--services needs an address"},
      {{"--services", "127.0.0.1:8787"}, "--services needs an address"},
      {{"--services", "ftp://host"}, "--services needs an address"},
      {{"--services", "http://"}, "--services needs an address"},
      {{"--services", "http://host name"}, "--services needs an address"},
      {{"--link", "7KQ4-MX2P"}, "--link needs --services"},
      {{"--services", "http://h", "--link", ""}, "--link needs the code"},
      {{"--services", "http://h", "--replay", "r.json"}, "--services cannot be used with --replay"},
  };
  for (const auto& [args, message] : cases) {
    std::string err;
    parse(args, &err);
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
}

// Played by hand in a window or a page (whose query gives --seed, --scene,
// --autoplay and --script), a session rides a seed of its own; headless runs,
// scripts and replays keep theirs, and a named seed stays.
TEST(CommandLine, OnlyAHandPlayedSessionTakesAFreshSeed) {
  constexpr std::uint64_t fresh = 0x5eed5eed5eedULL;
  const std::pair<std::vector<std::string>, std::uint64_t> cases[] = {
      {{}, fresh},
      {{"--autoplay", "--fullscreen", "--scene", "1"}, fresh},
      {{"--record", "r.json"}, fresh},  // the recording keeps the seed it rode
      {{"--seed", "1"}, 1},
      {{"--seed", "42", "--record", "r.json"}, 42},
      {{"--headless"}, 1},
      {{"--headless", "--record", "r.json"}, 1},
      {{"--script", "s.txt"}, 1},
      {{"--replay", "r.json"}, 1},  // the replay then takes the recorded seed
  };
  for (const auto& [args, seed] : cases) {
    CommandLine cl = parse(args);
    choose_seed(cl, [] { return fresh; });
    EXPECT_EQ(cl.seed, seed) << ::testing::PrintToString(args);
  }
  // The system's entropy gives a new seed each time.
  EXPECT_NE(system_entropy_seed(), system_entropy_seed());
}

TEST(CommandLine, HelpNamesEveryFlag) {
  const std::string help = command_line_help();
  for (const char* flag : {"--help", "--version", "--fullscreen", "--windowed", "--data-dir", "--content-dir", "--seed",
                           "--headless", "--scene", "--script", "--seconds", "--autoplay", "--record", "--replay",
                           "--check-content", "--list-power-ups", "--services", "--link", "--verbose"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

}  // namespace test
