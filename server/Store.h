// Store: everything the server keeps (players and their tokens, achievements,
// scores and the boards made of them, saves, device links), as the routes
// reach it. SqlStore implements it over SQLite or PostgreSQL.
//
// Every operation is one transaction: when it answers ok, what it wrote is on
// disk. Tokens and link codes arrive here already hashed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kcs {

enum class StoreStatus {
  ok,
  not_found,
  conflict,  // an idempotency key already used for something else
  stale,     // a save put against an old revision
  failed,    // the database failed; nothing was written
};

struct Player {
  std::string id, name;
  std::int64_t created_us = 0;
};

struct AchievementState {
  std::string id;
  double progress = 0;
  std::int64_t steps = 0;
  std::optional<std::int64_t> unlocked_us;
};

// A report of progress (percent) or of steps (with their idempotency key).
struct AchievementReport {
  std::optional<double> progress;
  std::int64_t steps = 0;
  std::string key;
};

struct ScorePost {
  std::string board, player, key;
  std::int64_t score = 0;
  std::optional<std::string> recording;  // serialized JSON
};

struct ScoreReceipt {
  std::string id;
  std::int64_t score = 0;
  std::string state, reason;  // state: "pending", "verified" or "rejected"
  bool duplicate = false;
};

struct BoardQuery {
  std::string board;
  bool week = false;  // this week only, else all time
  int limit = 10;
  std::optional<std::string> player;  // whose row and neighbours to find
  int neighbours = 0;
};

struct BoardRow {
  std::int64_t rank = 0;
  std::string player, name;
  std::int64_t score = 0, at_us = 0;
};

struct Board {
  std::int64_t total = 0;
  std::optional<std::int64_t> since_us;  // the week's start for a week board
  std::vector<BoardRow> top;
  std::optional<BoardRow> me;
  std::vector<BoardRow> around;
};

struct Save {
  std::int64_t revision = 0;
  std::string data = "{}";  // serialized JSON object
  std::int64_t updated_us = 0;
};

// A pending score taken by one verifier for a lease: `claim` names this taking
// (a later one, after the lease ran out, has another).
struct ClaimedScore {
  std::string id, board, player, claim;
  std::int64_t score = 0, posted_us = 0, attempts = 0;
  std::optional<std::string> recording;
  std::string save = "{}";  // the player's cloud save as it is now (serialized JSON object)
};

// What a budget of requests answered (see RateLimiter).
struct RateSpend {
  bool allowed = true;
  int retry_after_s = 0;
};

// A counted score written straight into a board (benchmarks and tests fill
// boards this way); the player is made when missing.
struct SeedScore {
  std::string player, name;
  std::int64_t score = 0, at_us = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // Which database: "sqlite" or "postgresql".
  virtual std::string kind() const = 0;
  virtual bool healthy() = 0;

  virtual StoreStatus create_player(const std::string& name, const std::string& token_hash, Player& out) = 0;
  virtual StoreStatus player_by_token(const std::string& token_hash, Player& out) = 0;
  virtual StoreStatus rename(const std::string& player, const std::string& name, Player& out) = 0;

  // The player's achievements that have a row (reported at least once).
  virtual StoreStatus achievements(const std::string& player, std::vector<AchievementState>& out) = 0;
  virtual StoreStatus report(const std::string& player, const std::string& achievement, const AchievementReport& report,
                             AchievementState& out) = 0;

  // A post with a recording waits as pending for its verification; one without
  // is rejected at once. Nothing counts on a board before it is verified.
  virtual StoreStatus post_score(const ScorePost& post, ScoreReceipt& out) = 0;
  // The state of one of the player's scores.
  virtual StoreStatus score_state(const std::string& player, const std::string& id, ScoreReceipt& out) = 0;
  // Takes up to `max` pending scores whose lease has run out (oldest first),
  // each for `lease_us` from now; with PostgreSQL rows another process holds
  // are skipped, never waited for.
  virtual StoreStatus claim_scores(std::int64_t lease_us, std::size_t max, std::vector<ClaimedScore>& out) = 0;
  // Ends a claimed score's verification: verified (counted on its boards in the
  // same transaction) or rejected, with the reason. `finished` is false when
  // the claim was no longer this one's (its lease ran out and another took it,
  // or it was already ended): nothing is changed then.
  virtual StoreStatus finish_score(const ClaimedScore& claim, bool verified, const std::string& reason,
                                   bool& finished) = 0;
  // Leaves a claimed score pending, to be taken again from `until_us` on.
  virtual StoreStatus defer_score(const ClaimedScore& claim, std::int64_t until_us) = 0;
  virtual StoreStatus board(const BoardQuery& query, Board& out) = 0;

  virtual StoreStatus load_save(const std::string& player, Save& out) = 0;
  // Replaces the save when `revision` is the current one; else `stale` with
  // the current copy in `out`.
  virtual StoreStatus put_save(const std::string& player, std::int64_t revision, const std::string& data,
                               Save& out) = 0;

  virtual StoreStatus create_link(const std::string& player, const std::string& code_hash, std::int64_t expires_us) = 0;
  // Uses the code once (if it has not expired) and gives its player a new token.
  virtual StoreStatus redeem_link(const std::string& code_hash, const std::string& token_hash, Player& out) = 0;

  virtual StoreStatus seed_scores(const std::string& board, const std::vector<SeedScore>& scores) = 0;

  // Spends `cost` of the budget `bucket` (`per_minute` a minute, at most
  // `capacity` saved up), kept in the database so every server process on it
  // spends the same budget. Only a database shared by processes keeps them
  // (shares_rate_limits()); buckets unused for `idle_us` are dropped by prune_rates.
  virtual bool shares_rate_limits() const = 0;
  virtual StoreStatus spend_rate(const std::string& bucket, double per_minute, double capacity, double cost,
                                 RateSpend& out) = 0;
  virtual StoreStatus prune_rates(std::int64_t idle_us) = 0;
};

}  // namespace kcs
