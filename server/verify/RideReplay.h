// RideReplay: a ride's recording played back on the server with the game's own
// simulation: the engine and every class of the game, headless, with no window,
// no sound and no saved progress, on the calling thread. It tells what the
// recording starts from (its settings, and the values its commands set, for the
// server's check against what it knows of the player) and which scores the game
// itself reported to its leaderboard during the replay, with their frames.
//
// Replays on different threads run side by side: the game's singletons are
// per thread, and the engine keeps nothing else between engines but counters
// that only make ids unique. Box2D shares two things between its worlds: the
// table of contact kinds it fills on its first contact (ScoreVerifier replays
// a short ride before its workers start) and call statistics that every
// world bumps unlocked and none reads back (the counts race, the steps do
// not). A recording of another game version, one longer than the longest
// ride allowed, or one holding commands no player's ride makes is refused
// unplayed; a replay stops when it has used its CPU-time budget.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kcs {

struct ReplayLimits {
  std::int64_t max_frames = 120LL * 60 * 60;  // two hours at 60 frames a second
  double cpu_seconds = 10;
};

struct ReportedScore {
  std::string leaderboard;
  std::int64_t score = 0;
  std::int64_t frame = 0;  // the frame whose step made the report
};

enum class ReplayStatus {
  readable,       // read() only: the recording may be played
  replayed,       // played to its last frame (or the game quit)
  unreadable,     // not a recording of this game
  other_version,  // made by another version of the game or of the recording format
  too_long,       // more frames than the longest ride allowed
  not_a_ride,     // holds commands that only automation makes (copies, ad fills and outcomes)
  over_budget,    // stopped at the CPU-time budget
  failed,         // the game stopped on an error
  not_started,    // this process could not set a replay up (no scratch folder): not the ride's fault
};

struct ReplayResult {
  ReplayStatus status = ReplayStatus::failed;
  std::string detail;  // what was wrong, for the server's log
  std::string game_version;
  std::int64_t frames = 0;                                     // the recording's length
  std::vector<std::pair<std::string, std::int32_t>> settings;  // the settings it starts from
  std::vector<std::pair<std::string, std::int32_t>> sets;      // values its "set" commands write
  std::vector<ReportedScore> reports;
  std::int64_t frames_run = 0;
  double cpu_seconds = 0;
};

class RideReplay {
 public:
  explicit RideReplay(std::filesystem::path content_dir) : content_(std::move(content_dir)) {}

  // The version of the game whose simulation this program links.
  static std::string game_version();
  // The CPU time the calling thread has used, in seconds.
  static double thread_cpu_seconds();

  // Reads and checks a recording (its JSON text) without playing it.
  ReplayResult read(const std::string& recording, const ReplayLimits& limits) const;
  // Reads it and, when readable, plays it to its last frame.
  ReplayResult play(const std::string& recording, const ReplayLimits& limits) const;

  const std::filesystem::path& content_dir() const { return content_; }

 private:
  std::filesystem::path content_;
};

}  // namespace kcs
