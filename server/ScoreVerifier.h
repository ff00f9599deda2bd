// ScoreVerifier: the worker threads of this server process that check pending
// scores by replaying their rides (RideReplay), off the HTTP threads. Each
// worker claims one pending score at a time from the store (for a lease, so a
// process that dies leaves its scores to the others once the lease runs out),
// judges it and ends it: verified (counted on the boards in the same
// transaction) or rejected with a reason a player can read. Any number of
// processes on one PostgreSQL database share the work.
//
// The judgement, in order: a recording at all; readable, of this game's
// version, no longer than the longest ride, holding only what a player's ride
// holds; starting from no upgrade or coin the player's cloud save does not
// show (while the score is young the save may still be on its way: it is
// looked at again a little later before it counts against the ride); replayed
// within its CPU-time budget; and the last score the game itself reported in
// the replay is this one, on this board.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Clock.h"
#include "server/Options.h"
#include "server/ServerLog.h"
#include "server/Store.h"
#include "server/verify/RideReplay.h"

namespace kcs {

class ScoreVerifier {
 public:
  struct Settings {
    int threads = 2;
    std::int64_t lease_us = 60 * Clock::second_us;
    std::int64_t save_grace_us = 60 * Clock::second_us;  // how long a young score waits for its save
    std::int64_t retry_us = 5 * Clock::second_us;        // when a deferred score is looked at again
    std::int64_t poll_us = 100'000;                      // an idle worker looks for work this often
    int max_attempts = 3;  // takings that ended in no verdict (the process died) before a score is rejected
    ReplayLimits limits;
    bool quiet = false;  // no log line per verified score
  };

  // The verdict on one claimed score.
  struct Verdict {
    enum class Kind { verified, rejected, deferred } kind = Kind::rejected;
    std::string reason;
  };

  // The settings that the command line gives.
  static Settings settings_of(const Options& options);

  ScoreVerifier(Store& store, const std::filesystem::path& content_dir, const Clock& clock, ServerLog& log,
                Settings settings);
  ~ScoreVerifier();
  ScoreVerifier(const ScoreVerifier&) = delete;
  ScoreVerifier& operator=(const ScoreVerifier&) = delete;

  // Replays a short ride on the calling thread (the engine's one-time set-up
  // happens here, before workers run side by side) and starts the workers;
  // false with `error` when the game's content does not replay.
  bool start(std::string& error);
  void stop();
  // A score was posted here: an idle worker looks now.
  void poke();

  // Judges one claimed score (the workers' step; tests call it directly).
  Verdict judge(const ClaimedScore& score) const;

  std::uint64_t verified() const { return verified_; }
  std::uint64_t rejected() const { return rejected_; }

  // The reasons a player reads.
  static constexpr const char* not_replayed = "the ride does not replay to this distance";

 private:
  void work();
  // Claims and ends one score; false when there was none (or the store failed).
  bool step();
  Verdict standing(const ClaimedScore& score, const ReplayResult& read) const;

  Store& store_;
  RideReplay replay_;
  const Clock& clock_;
  ServerLog& log_;
  Settings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t pokes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::atomic<std::uint64_t> verified_{0}, rejected_{0};
  std::atomic<std::int64_t> next_prune_us_{0};
};

}  // namespace kcs
