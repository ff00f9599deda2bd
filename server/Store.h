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

  virtual StoreStatus post_score(const ScorePost& post, ScoreReceipt& out) = 0;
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
};

}  // namespace kcs
