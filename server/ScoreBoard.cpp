/*
 * Keeps each player's best score for a board and span, and finds ranks from bucket counts instead
 * of counting the higher scores row by row. A counted score goes into both the all-time and the
 * week's span, and each improvement also moves the player between buckets in the same transaction.
 * Reading sums those buckets for the total and the rank, then fetches the rows around the player.
 * The order is higher score, earlier posting, smaller player id, and the queries must agree on it.
 * The two tables must change together, or ranks drift from the rows shown.
 */
#include "server/ScoreBoard.h"

#include <algorithm>
#include <limits>
#include <map>

#include "server/Clock.h"

namespace kcs {

namespace {
// Buckets are 1, 1024 and 1048576 points wide: a score of 2500000 falls into bucket 2500000 at
// level 0, 2441 at level 1 and 2 at level 2. Stored counts depend on both constants, so changing
// either needs the counts rebuilt.
constexpr int levels = 3;
constexpr int bits_per_level = 10;

const std::string select_best = "SELECT score FROM best_scores WHERE board = $1 AND span = $2 AND player = $3";
// Overwrites whatever is there; count_in must first establish that the new score is better.
const std::string upsert_best =
    "INSERT INTO best_scores (board, span, player, score, posted_at, score_id) VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (board, span, player) DO UPDATE SET score = excluded.score, posted_at = excluded.posted_at, "
    "score_id = excluded.score_id";
// `players` is a change to add, and is negative for a bucket the player leaves.
const std::string add_count =
    "INSERT INTO score_counts (board, span, level, bucket, players) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (board, span, level, bucket) DO UPDATE SET players = score_counts.players + excluded.players";
// Both bucket bounds are exclusive. COALESCE turns a sum over no rows into 0, and the cast is
// there because PostgreSQL widens a sum of bigints to numeric.
const std::string sum_counts =
    "SELECT CAST(COALESCE(SUM(players), 0) AS BIGINT) FROM score_counts "
    "WHERE board = $1 AND span = $2 AND level = $3 AND bucket > $4 AND bucket < $5";
const std::string count_ties =
    "SELECT COUNT(*) FROM best_scores WHERE board = $1 AND span = $2 AND score = $3 "
    "AND (posted_at < $4 OR (posted_at = $4 AND player < $5))";
// rows() reads these columns by position. This string must stay above the ones built from it,
// because they are initialized in the order they are written.
const std::string row_columns =
    "SELECT b.player, p.name, b.score, b.posted_at FROM best_scores b JOIN players p ON p.id = b.player "
    "WHERE b.board = $1 AND b.span = $2 ";
const std::string top_rows = row_columns + "ORDER BY b.score DESC, b.posted_at, b.player LIMIT $3";
const std::string my_row = row_columns + "AND b.player = $3";
// The rows nearest a player, closest first: ties before, higher scores, ties after, lower scores.
const std::string ties_before = row_columns +
                                "AND b.score = $3 AND (b.posted_at < $4 OR (b.posted_at = $4 AND b.player < $5)) "
                                "ORDER BY b.posted_at DESC, b.player DESC LIMIT $6";
// This is the board's order exactly reversed, so LIMIT keeps the rows just above the player and
// not the top of the board.
const std::string higher = row_columns + "AND b.score > $3 ORDER BY b.score, b.posted_at DESC, b.player DESC LIMIT $4";
const std::string ties_after = row_columns +
                               "AND b.score = $3 AND (b.posted_at > $4 OR (b.posted_at = $4 AND b.player > $5)) "
                               "ORDER BY b.posted_at, b.player LIMIT $6";
const std::string lower = row_columns + "AND b.score < $3 ORDER BY b.score DESC, b.posted_at, b.player LIMIT $4";

std::int64_t bucket(std::int64_t score, int level) { return score >> (bits_per_level * level); }
}  // namespace

std::string ScoreBoard::week_span(std::int64_t us) {
  std::string span = "w";  // appended, not "w" + ...: GCC 12 warns falsely on that at -O2
  span += std::to_string(Clock::week_start(us) / Clock::second_us);
  return span;
}

bool ScoreBoard::count(Transaction& tx, const std::string& board, const std::string& player, std::int64_t score,
                       std::int64_t at_us, const std::string& score_id) {
  // The first span may already be written when the second fails, so after false the transaction
  // must be rolled back.
  return count_in(tx, {board, all_span(), player, score, at_us}, score_id) &&
         count_in(tx, {board, week_span(at_us), player, score, at_us}, score_id);
}

bool ScoreBoard::count_in(Transaction& tx, const Spot& spot, const std::string& score_id) {
  SqlResult old;
  if (!tx.run(select_best, {spot.board, spot.span, spot.player}, old)) return false;
  std::int64_t old_score = 0;
  if (!old.empty()) {
    old_score = old.integer(0, 0);
    // An equal score also stops here, which keeps the earlier posting time that decides ties. True
    // means success with nothing to write.
    if (old_score >= spot.score) return true;  // not better: the earlier score stands
  }
  // A first score passes no old one, so its buckets only gain a player.
  return tx.run(upsert_best, {spot.board, spot.span, spot.player, spot.score, spot.at_us, score_id}) &&
         shift_counts(tx, spot, old.empty() ? nullptr : &old_score);
}

// Moves the player from the old score's buckets to the new one's, in key order
// so that concurrent writers lock the rows in the same order.
bool ScoreBoard::shift_counts(Transaction& tx, const Spot& spot, const std::int64_t* old_score) {
  // Adding and removing in one map cancels where both scores share a bucket. Going from 1500 to
  // 1600 changes level 0 only: both lie in bucket 1 at level 1 and bucket 0 at level 2, so two
  // rows are written, not six.
  std::map<std::pair<int, std::int64_t>, std::int64_t> delta;
  for (int level = 0; level < levels; ++level) {
    ++delta[{level, bucket(spot.score, level)}];
    if (old_score) --delta[{level, bucket(*old_score, level)}];
  }
  for (const auto& [key, n] : delta)
    if (n != 0 && !tx.run(add_count, {spot.board, spot.span, std::int64_t{key.first}, key.second, n})) return false;
  return true;
}

bool ScoreBoard::players_above(Transaction& tx, const Spot& spot, std::int64_t& out) {
  out = 0;
  // Covers all higher scores without gap or overlap, coarse to fine. For 1500, level 2 counts
  // buckets above 0 (scores from 1048576), level 1 buckets 2 to 1023 (2048 to 1048575), and level
  // 0 buckets 1501 to 2047. Each finer level stops where the player's own bucket one level up
  // ends.
  for (int level = levels - 1; level >= 0; --level) {
    const std::int64_t from = bucket(spot.score, level);
    const std::int64_t to = level == levels - 1 ? std::numeric_limits<std::int64_t>::max()
                                                : (bucket(spot.score, level + 1) + 1) << bits_per_level;
    SqlResult r;
    if (!tx.run(sum_counts, {spot.board, spot.span, std::int64_t{level}, from, to}, r)) return false;
    out += r.integer(0, 0);
  }
  // The buckets leave out equal scores, so those posted earlier, or at the same time by a smaller
  // id, are added here. The strict comparison keeps the player out of their own count.
  SqlResult ties;
  if (!tx.run(count_ties, {spot.board, spot.span, spot.score, spot.at_us, spot.player}, ties)) return false;
  out += ties.integer(0, 0);
  return true;
}

// Ranks are counted off from the query's order and not read from it: first_rank 9 with step -1
// gives 9, 8, 7. Rows are appended, so a second call continues the list of the first.
bool ScoreBoard::rows(Transaction& tx, const std::string& sql, const std::vector<SqlValue>& params,
                      std::int64_t first_rank, std::int64_t step, std::vector<BoardRow>& out) {
  SqlResult r;
  if (!tx.run(sql, params, r)) return false;
  for (std::size_t i = 0; i < r.rows.size(); ++i)
    out.push_back({first_rank + step * static_cast<std::int64_t>(i), r.text(i, 0), r.text(i, 1), r.integer(i, 2),
                   r.integer(i, 3)});
  return true;
}

// Total, rank and rows come from separate queries, so they agree only if the transaction sees one
// snapshot throughout.
bool ScoreBoard::read(Transaction& tx, const BoardQuery& q, std::int64_t now_us, Board& out) {
  out = {};
  const std::string span = q.week ? week_span(now_us) : all_span();
  if (q.week) out.since_us = Clock::week_start(now_us);
  SqlResult total;
  // The coarsest level has the fewest rows to sum, and bounds of -1 and the maximum take in the
  // buckets from 0 up.
  if (!tx.run(sum_counts,
              {q.board, span, std::int64_t{levels - 1}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()},
              total))
    return false;
  out.total = total.integer(0, 0);
  if (!rows(tx, top_rows, {q.board, span, std::int64_t{q.limit}}, 1, 1, out.top)) return false;
  if (!q.player) return true;
  std::vector<BoardRow> mine;
  // The rank is not known yet; the 0 is replaced once the players above are counted.
  if (!rows(tx, my_row, {q.board, span, *q.player}, 0, 0, mine)) return false;
  // No score in this span is not a failure: the board goes out without `me`.
  if (mine.empty()) return true;
  BoardRow me = mine.front();
  const Spot spot{q.board, span, me.player, me.score, me.at_us};
  std::int64_t above = 0;
  if (!players_above(tx, spot, above)) return false;
  me.rank = above + 1;
  out.me = me;
  return q.neighbours <= 0 || neighbours(tx, spot, me, q.neighbours, out);
}

bool ScoreBoard::neighbours(Transaction& tx, const Spot& spot, const BoardRow& me, int k, Board& out) {
  std::vector<BoardRow> up, down;
  const std::int64_t n = k;
  // Collected from the nearest row outwards, so ranks fall from me.rank - 1. At rank 10 with k = 3
  // and two earlier ties, these get 9 and 8, and the next query asks for one higher score,
  // starting at 10 - 1 - 2 = 7.
  if (!rows(tx, ties_before, {spot.board, spot.span, spot.score, spot.at_us, spot.player, n}, me.rank - 1, -1, up))
    return false;
  if (static_cast<std::int64_t>(up.size()) < n &&
      !rows(tx, higher, {spot.board, spot.span, spot.score, n - static_cast<std::int64_t>(up.size())},
            me.rank - 1 - static_cast<std::int64_t>(up.size()), -1, up))
    return false;
  // The same downwards: later ties first, then lower scores to fill what is left, with ranks
  // rising from me.rank + 1.
  if (!rows(tx, ties_after, {spot.board, spot.span, spot.score, spot.at_us, spot.player, n}, me.rank + 1, 1, down))
    return false;
  if (static_cast<std::int64_t>(down.size()) < n &&
      !rows(tx, lower, {spot.board, spot.span, spot.score, n - static_cast<std::int64_t>(down.size())},
            me.rank + 1 + static_cast<std::int64_t>(down.size()), 1, down))
    return false;
  // Nearest-first becomes best-first, so that `around` reads in board order: 7, 8, 9, the player
  // at 10, then 11 onwards.
  std::reverse(up.begin(), up.end());
  out.around = std::move(up);
  out.around.push_back(me);
  out.around.insert(out.around.end(), down.begin(), down.end());
  return true;
}

}  // namespace kcs
