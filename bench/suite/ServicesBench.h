// ServicesBench: the figures of kovan-services over loopback against one
// server process on SQLite: score posts and board reads a second from a
// thousand players (p50, p99), reads paced at a thousand a second against
// their goal, and the cost of a board read as the board grows from ten
// thousand to a million scores. Every figure is measured in the run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace benchlog {

struct ServicesRow {
  std::string measure, config, figure, floor, ratio, goal, met;
};

std::vector<ServicesRow> services_rows(const std::string& server, const std::filesystem::path& work);

}  // namespace benchlog
