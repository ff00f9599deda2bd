// RunGame: runs the game binary (headless) with arguments and a script on
// standard input, and collects its exit code, output and error text.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct GameResult {
  int code = -1;
  std::string out;
  std::string err;
  // Every line of standard output parsed as JSON (the dumps).
  std::vector<nlohmann::json> dumps() const {
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '{') v.push_back(nlohmann::json::parse(line, nullptr, false));
    return v;
  }
};

inline GameResult run_game(const std::string& args, const std::string& script, const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch);
  const auto in = scratch / "script.txt", err = scratch / "stderr.txt";
  std::ofstream(in) << script;
  const std::string cmd = std::string(KC_GAME_BINARY) + " " + args + " < " + in.string() + " 2> " + err.string();
  GameResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 65536> buf;
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream e(err);
  std::stringstream s;
  s << e.rdbuf();
  r.err = s.str();
  return r;
}

}  // namespace test
