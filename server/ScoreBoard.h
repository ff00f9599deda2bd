// ScoreBoard: the boards' tables inside a transaction: counting a verified
// score (the player's best per span, the bucket counts) and reading a board
// with ranks. One best score per player; of equal scores the earlier ranks
// first (then the player id, so ranks are unique).
//
// A rank is 1 + the players above: three bounded sums over score_counts (the
// coarse buckets above, the finer ones within, the exact scores within) and
// the ties before, so reading a board costs the same at 10 thousand players
// as at a million.
#pragma once

#include <cstdint>
#include <string>

#include "server/Store.h"
#include "server/Transaction.h"

namespace kcs {

class ScoreBoard {
 public:
  static constexpr std::int64_t max_score = 1'000'000'000;

  // The span key of all time, and of the week holding `us`.
  static std::string all_span() { return "all"; }
  static std::string week_span(std::int64_t us);

  // Counts a verified score in both of its spans.
  static bool count(Transaction& tx, const std::string& board, const std::string& player, std::int64_t score,
                    std::int64_t at_us, const std::string& score_id);
  static bool read(Transaction& tx, const BoardQuery& query, std::int64_t now_us, Board& out);

 private:
  struct Spot {
    std::string board, span, player;
    std::int64_t score = 0, at_us = 0;
  };
  static bool count_in(Transaction& tx, const Spot& spot, const std::string& score_id);
  static bool shift_counts(Transaction& tx, const Spot& spot, const std::int64_t* old_score);
  static bool players_above(Transaction& tx, const Spot& spot, std::int64_t& out);
  static bool neighbours(Transaction& tx, const Spot& spot, const BoardRow& me, int k, Board& out);
  static bool rows(Transaction& tx, const std::string& sql, const std::vector<SqlValue>& params,
                   std::int64_t first_rank, std::int64_t step, std::vector<BoardRow>& out);
};

}  // namespace kcs
