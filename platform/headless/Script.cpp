#include "platform/headless/Script.h"

#include <charconv>
#include <sstream>

namespace eng {
namespace {

bool is_number(const std::string& s) {
  if (s.empty()) return false;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && v >= 0;
}

bool is_integer(const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

std::string check(const ScriptCommand& c) {
  const auto n = c.args.size();
  const std::string& v = c.verb;
  if (v == "wait") return n == 1 && is_number(c.args[0]) ? "" : "wait takes seconds (wait S)";
  if (v == "frames") return n == 1 && is_integer(c.args[0]) && c.args[0][0] != '-' ? "" : "frames takes a count (frames N)";
  if (v == "until") return n >= 2 ? "" : "until takes a path and a value (until PATH VALUE [MAX_S])";
  if (v == "tap" || v == "back" || v == "dump" || v == "quit") return n == 0 ? "" : v + " takes no arguments";
  if (v == "click") return n == 1 ? "" : "click takes one action (click Class.operation)";
  if (v == "set") return n == 2 && is_integer(c.args[1]) ? "" : "set takes a key and a whole number (set KEY VALUE)";
  if (v == "spawn") {
    if (n != 3) return "spawn takes an object and a position (spawn OBJECT X Y)";
    for (int i = 1; i < 3; ++i) {
      double d = 0;
      const auto& a = c.args[static_cast<std::size_t>(i)];
      auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), d);
      if (ec != std::errc() || p != a.data() + a.size()) return "spawn: \"" + a + "\" is not a number";
    }
    return "";
  }
  if (v == "screenshot") return n == 1 ? "" : "screenshot takes a file name";
  if (v == "ads" || v == "services") return n >= 1 ? "" : v + " takes a sub-command";
  return "unknown command \"" + v + "\"";
}

}  // namespace

bool parse_script(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) {
      // A '#' inside a quoted value is part of it.
      bool quoted = false;
      std::size_t cut = std::string::npos;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) {
          cut = i;
          break;
        }
      }
      if (cut != std::string::npos) line.resize(cut);
    }
    std::istringstream words(line);
    ScriptCommand c;
    c.line = number;
    if (!(words >> c.verb)) continue;
    for (std::string w; words >> w;) c.args.push_back(w);
    if (auto err = check(c); !err.empty()) {
      error = "script line " + std::to_string(number) + ": " + err;
      return false;
    }
    out.push_back(std::move(c));
  }
  return true;
}

}  // namespace eng
