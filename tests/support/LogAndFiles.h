// Small helpers shared by the store tests: the error lines of a log, and a
// whole file read as bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace test {

inline std::vector<std::string> errors(const eng::Log& log) {
  std::vector<std::string> out;
  for (const auto& line : log.all())
    if (line.level == eng::Log::Level::error) out.push_back(line.text);
  return out;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test
