// Options: the command line of kovan-services, read into its settings; any
// flag it does not know, a missing value or a bad number is refused with one
// line saying which.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kcs {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8787;
  std::filesystem::path data_dir = "services-data";
  std::string database;  // empty: SQLite in the data folder
  std::string cert, key;
  std::filesystem::path web;
  std::filesystem::path catalog;
  std::filesystem::path content_dir;  // the game's content, for the replays (empty: the game's own)
  int verify_threads = 2;             // 0: this process verifies nothing
  double verify_lease_s = 60, verify_cpu_s = 10, longest_ride_min = 120, save_grace_s = 60;
  std::vector<std::string> allow_origins;
  double rate_per_address = 600, rate_per_token = 300;  // requests a minute; 0: no limit
  int threads = 16;
  bool quiet = false;  // no line per request
  bool help = false, version = false;

  // False with `error` set when the arguments do not read.
  static bool parse(const std::vector<std::string>& args, Options& out, std::string& error);
  static std::string usage();
};

}  // namespace kcs
