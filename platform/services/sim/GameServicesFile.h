// GameServicesFile: "game_services.json" of the data folder, where the
// simulated game-services client keeps the unlocked achievements and the
// posted scores across launches, so its screens show the truth.
//
// The file is read entry by entry: a malformed entry is skipped and the well
// formed ones are kept. A file that does not read (a link and anything but a
// regular file included), or has a malformed entry, is kept aside as
// "game_services.json.damaged-N" (with one log line) before anything replaces
// it. Saves replace the file whole (AtomicFile). A copy of the game that does
// not hold the data folder reads the file and leaves it alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace eng {

class Log;

class GameServicesFile {
 public:
  struct Contents {
    std::vector<std::string> unlocked;  // achievement ids, in unlock order
    // Posted scores of each leaderboard, best first.
    std::map<std::string, std::vector<std::int64_t>> boards;
  };

  GameServicesFile(const std::filesystem::path& data_dir, Log& log, bool holds_folder);

  // What the file holds (nothing when it is missing or unreadable).
  Contents load();
  void save(const Contents& contents);

 private:
  std::filesystem::path file_;
  Log& log_;
  bool holds_folder_;
};

}  // namespace eng
