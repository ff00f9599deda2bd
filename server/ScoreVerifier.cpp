/*
 * Runs worker threads that take pending scores from the store, replay their recordings and record
 * a verdict. work() loops over step(), which claims a score, hands it to judge() and then either
 * defers it or finishes it under its claim. judge() makes the cheap checks first and the full
 * replay last, with standing() weighing the ride's starting values against the player's save in
 * between. The mutex guards pokes_ and stopping_; the counters and the next prune time are
 * atomics. start() must succeed before workers exist, and the destructor stops and joins them.
 */
#include "server/ScoreVerifier.h"

#include "server/PlayerStanding.h"
#include "server/SqlStore.h"

namespace kcs {

namespace {
constexpr std::int64_t prune_every_us = 60 * Clock::second_us;
// At 60 a minute a bucket holds 10 tokens and refills in 10 seconds, so after this long it is
// full; a new row starts full too, and dropping the old one changes no decision.
constexpr std::int64_t rate_idle_us = 10 * 60 * Clock::second_us;

using Kind = ScoreVerifier::Verdict::Kind;

const char* refusal(ReplayStatus s) {
  switch (s) {
    case ReplayStatus::unreadable: return "the recording is not a ride of this game";
    case ReplayStatus::other_version: return "the ride was recorded by another version of the game";
    case ReplayStatus::too_long: return "the ride is longer than the longest ride allowed";
    case ReplayStatus::not_a_ride: return "the recording holds commands no ride makes";
    case ReplayStatus::over_budget: return "the ride takes too long to check";
    default: return ScoreVerifier::not_replayed;
  }
}

}  // namespace

ScoreVerifier::Settings ScoreVerifier::settings_of(const Options& o) {
  Settings s;
  s.threads = o.verify_threads;
  s.lease_us = static_cast<std::int64_t>(o.verify_lease_s * Clock::second_us);
  s.save_grace_us = static_cast<std::int64_t>(o.save_grace_s * Clock::second_us);
  s.limits.cpu_seconds = o.verify_cpu_s;
  // Minutes become frames at 60 a second: 10 minutes allow 10 * 60 * 60 = 36000 frames.
  s.limits.max_frames = static_cast<std::int64_t>(o.longest_ride_min * 60 * 60);
  s.quiet = o.quiet;
  return s;
}

ScoreVerifier::ScoreVerifier(Store& store, const std::filesystem::path& content_dir, const Clock& clock, ServerLog& log,
                             Settings settings)
    : store_(store), replay_(content_dir), clock_(clock), log_(log), settings_(settings) {}

ScoreVerifier::~ScoreVerifier() { stop(); }

bool ScoreVerifier::start(std::string& error) {
  // A few seconds of the ride: the physics engine makes its shared tables on
  // its first contact, here, before any two replays run at once.
  const std::string warm_up = R"({"game_version": ")" + RideReplay::game_version() +
                              R"(", "seed": 1, "scene": "1", "events": [], "end_frame": 180})";
  const ReplayResult r = replay_.play(warm_up, settings_.limits);
  if (r.status != ReplayStatus::replayed) {
    error = "cannot replay rides with the game's content in " + replay_.content_dir().string() + ": " + r.detail;
    return false;
  }
  for (int i = 0; i < settings_.threads; ++i) workers_.emplace_back([this] { work(); });
  return true;
}

void ScoreVerifier::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker about to sleep cannot miss both the flag and the notify.
    stopping_ = true;
  }
  wake_.notify_all();
  // A worker ends the score in hand before it sees stopping_, so this can wait for a whole replay.
  // With the vector cleared, a second stop(), such as the destructor's, joins nothing.
  for (auto& w : workers_) w.join();
  workers_.clear();
}

void ScoreVerifier::poke() {
  {
    std::lock_guard lock(mutex_);
    ++pokes_;
  }
  wake_.notify_one();
}

void ScoreVerifier::work() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Noted before looking for work, so a poke that comes during step() ends the wait below at
      // once.
      seen = pokes_;
    }
    if (step()) continue;
    std::int64_t due = next_prune_us_;
    const std::int64_t now = clock_.now_us();
    // The exchange lets one worker move the time forward and prune; one that read the old time
    // fails it. The time starts at 0, so the first idle pass prunes.
    if (store_.shares_rate_limits() && now >= due && next_prune_us_.compare_exchange_strong(due, now + prune_every_us))
      store_.prune_rates(rate_idle_us);
    std::unique_lock lock(mutex_);
    // The timeout matters as well: scores posted through other processes and leases that ran out
    // send no poke here.
    wake_.wait_for(lock, std::chrono::microseconds(settings_.poll_us), [&] { return stopping_ || pokes_ != seen; });
  }
}

bool ScoreVerifier::step() {
  std::vector<ClaimedScore> claimed;
  // A store failure counts as no work, so the worker waits for a poll instead of spinning.
  if (store_.claim_scores(settings_.lease_us, 1, claimed) != StoreStatus::ok || claimed.empty()) return false;
  for (const ClaimedScore& c : claimed) {
    const Verdict v = judge(c);
    if (v.kind == Kind::deferred) {
      store_.defer_score(c, clock_.now_us() + settings_.retry_us);
      continue;
    }
    bool finished = false;
    if (store_.finish_score(c, v.kind == Kind::verified, v.reason, finished) != StoreStatus::ok) {
      log_.line("error: score " + c.id + " could not be ended; it is taken again when its lease runs out");
      continue;
    }
    if (!finished) continue;  // another process took it meanwhile and ends it
    (v.kind == Kind::verified ? verified_ : rejected_)++;
    if (v.kind == Kind::rejected || !settings_.quiet)
      log_.line("score " + c.id + (v.kind == Kind::verified ? " verified: " : " rejected: ") + v.reason);
  }
  return true;
}

ScoreVerifier::Verdict ScoreVerifier::standing(const ClaimedScore& c, const ReplayResult& read) const {
  const PlayerStanding player = PlayerStanding::of_save(c.save);
  // Both lists are joined, so the save has to account for the recording's settings and its sets
  // alike.
  auto values = read.settings;
  values.insert(values.end(), read.sets.begin(), read.sets.end());
  const PlayerStanding::Finding f = player.check(values);
  if (f == PlayerStanding::Finding::fits) return {Kind::verified, {}};
  // The save may still be on its way from the device.
  if (clock_.now_us() < c.posted_us + settings_.save_grace_us) return {Kind::deferred, {}};
  return {Kind::rejected, f == PlayerStanding::Finding::upgrades_not_bought
                              ? "the ride starts with upgrade levels the player never bought"
                              : "the ride starts with more coins than the player has earned"};
}

ScoreVerifier::Verdict ScoreVerifier::judge(const ClaimedScore& c) const {
  if (!c.recording) return {Kind::rejected, SqlStore::no_recording_reason};
  // attempts already includes this taking, so with a limit of 3 the fourth is rejected unreplayed.
  if (c.attempts > settings_.max_attempts) return {Kind::rejected, "the ride could not be checked"};
  const ReplayResult read = replay_.read(*c.recording, settings_.limits);
  if (read.status != ReplayStatus::readable) return {Kind::rejected, refusal(read.status)};
  if (const Verdict v = standing(c, read); v.kind != Kind::verified) return v;
  const ReplayResult r = replay_.play(*c.recording, settings_.limits);
  // The replay could not be set up: this process's trouble, not the ride's.
  if (r.status == ReplayStatus::not_started) {
    log_.line("error: score " + c.id + ": the replay did not start: " + r.detail);
    return {Kind::deferred, {}};
  }
  if (r.status != ReplayStatus::replayed) return {Kind::rejected, refusal(r.status)};
  // The empty case is tested first because back() needs an element.
  if (r.reports.empty() || r.reports.back().score != c.score) return {Kind::rejected, not_replayed};
  if (r.reports.back().leaderboard != c.board) return {Kind::rejected, "the ride's score is for another leaderboard"};
  return {Kind::verified, "replayed to " + std::to_string(c.score) + " m"};
}

}  // namespace kcs
