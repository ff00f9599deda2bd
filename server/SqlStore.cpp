/*
 * Keeps players, achievements, scores, saves, link codes and rate limits in SQL. Public operations
 * pass a body to transact(), which lends it a pooled connection, commits or rolls back, and may
 * run it again after a conflict or a lost race, so a body must reset its outputs and read afresh.
 * A score goes from post_score() to claim_scores(), which leases it, then to finish_score() or
 * defer_score(), which act only while the claim still holds. Only a verified finish or seeding
 * reaches ScoreBoard::count().
 */
#include "server/SqlStore.h"

#include <algorithm>
#include <cmath>

#include "server/ScoreBoard.h"
#include "server/Secrets.h"

namespace kcs {

namespace {
// Counts the first run too, so a body runs at most five times.
constexpr int attempts = 5;

// Pending scores whose lease has run out, oldest first; PostgreSQL skips the
// rows other processes are claiming instead of waiting for them.
const std::string claim_sql =
    "UPDATE scores SET claim = $1, lease_until = $2, attempts = attempts + 1 WHERE id IN (SELECT id FROM scores "
    "WHERE state = 'pending' AND lease_until <= $3 ORDER BY posted_at, id LIMIT $4";
// The parenthesis closes the subquery here, after the spot where claim_scores() may add a locking
// clause.
const std::string claim_returns = ") RETURNING id, board, player, score, posted_at, attempts, recording";

// The token bucket of one key, refilled for the time since its last use and
// spent in one statement, the row locked for its length (PostgreSQL only:
// SQLite's store keeps its limits in the process).
const std::string cap = "CAST($2 AS DOUBLE PRECISION)", cost = "CAST($3 AS DOUBLE PRECISION)",
                  now_us = "CAST($4 AS BIGINT)";
// With 2 tokens left, a capacity of 10 and 60 a minute ($5 is 0.000001 per microsecond), 3 seconds
// later this gives LEAST(10, 2 + 3) = 5. GREATEST keeps a clock that runs behind from taking
// tokens away.
const std::string refill = "LEAST(" + cap + ", rate_limits.tokens + GREATEST(0, " + now_us +
                           " - rate_limits.at_us) * CAST($5 AS DOUBLE PRECISION))";
// A new bucket starts full and grants at once, which needs a cost no greater than the capacity. On
// a conflict the right-hand sides read the old row, so granted and tokens rest on the same refill.
// A refused request spends nothing but still stores the refilled tokens with the new time.
const std::string spend_sql = "INSERT INTO rate_limits (bucket, tokens, at_us, granted) VALUES ($1, " + cap + " - " +
                              cost + ", " + now_us + ", 1) ON CONFLICT (bucket) DO UPDATE SET granted = CASE WHEN " +
                              refill + " >= " + cost + " THEN 1 ELSE 0 END, " + "tokens = " + refill + " - CASE WHEN " +
                              refill + " >= " + cost + " THEN " + cost + " ELSE 0 END, at_us = " + now_us +
                              " RETURNING tokens, granted";

// The id is the prefix and 16 hex digits. Should it ever meet a unique key, the conflict makes
// transact() run the body again, which draws another.
std::optional<std::string> new_id(const char* prefix) {
  const auto hex = Secrets::random_hex(8);
  if (!hex) return std::nullopt;
  return prefix + *hex;
}

// An empty optional becomes the variant's monostate, the null value, rather than 0 or empty text.
SqlValue nullable(const std::optional<std::int64_t>& v) { return v ? SqlValue{*v} : SqlValue{}; }
SqlValue nullable(const std::optional<std::string>& v) { return v ? SqlValue{*v} : SqlValue{}; }
}  // namespace

// Statuses other than failed are answers, not errors: not_found, stale or conflict commit as well,
// together with the writes made before them. A body that wants its writes undone has to return
// failed.
StoreStatus SqlStore::transact(bool write, const Body& body) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    auto conn = pool_->acquire();
    if (!conn) return StoreStatus::failed;
    if (!conn->begin(write)) {
      // A begin that fails on a live connection, for instance because the database is busy, uses
      // up one attempt; a broken connection ends the call.
      if (conn->alive()) continue;
      return StoreStatus::failed;
    }
    Transaction tx(*conn);
    const StoreStatus status = body(tx);
    // An error noted by the transaction prevents the commit even if the body returned another
    // status.
    if (tx.error() == SqlStatus::ok && status != StoreStatus::failed && conn->commit()) return status;
    conn->rollback();
    // A broken unique key is retried too: when two requests race to insert the same key, the loser
    // finds the winner's row on its next run and answers from it.
    if (tx.error() != SqlStatus::retry && tx.error() != SqlStatus::conflict && tx.error() != SqlStatus::ok)
      return StoreStatus::failed;
    // No statement failed, so the body itself gave up, for example when no random id could be
    // drawn, and another run is not tried. What still loops is a retry, a key conflict or a failed
    // commit.
    if (tx.error() == SqlStatus::ok && status == StoreStatus::failed) return StoreStatus::failed;
  }
  return StoreStatus::failed;
}

bool SqlStore::healthy() {
  return transact(false, [](Transaction& tx) {
           SqlResult r;
           return tx.run("SELECT 1", {}, r) && !r.empty() ? StoreStatus::ok : StoreStatus::failed;
         }) == StoreStatus::ok;
}

// False both when the statement failed and when there is no such player; callers tell the two
// apart by tx.error(). Reports, score posts and saves run it first, and the update locks the
// player's row, so one player's writes wait for each other.
bool SqlStore::touch(Transaction& tx, const std::string& player, std::int64_t now) {
  SqlResult r;
  return tx.run("UPDATE players SET seen_at = $2 WHERE id = $1", {player, now}, r) && r.changed == 1;
}

bool SqlStore::read_player(Transaction& tx, const std::string& id, Player& out) {
  SqlResult r;
  // A missing player gives false as well, just like a failed statement.
  if (!tx.run("SELECT id, name, created_at FROM players WHERE id = $1", {id}, r) || r.empty()) return false;
  out = {r.text(0, 0), r.text(0, 1), r.integer(0, 2)};
  return true;
}

StoreStatus SqlStore::create_player(const std::string& name, const std::string& token_hash, Player& out) {
  return transact(true, [&](Transaction& tx) {
    const auto id = new_id("p_");
    if (!id) return StoreStatus::failed;
    const std::int64_t now = clock_.now_us();
    // Both rows go in with one transaction, so a failure cannot leave a player without a token.
    if (!tx.run("INSERT INTO players (id, name, created_at, seen_at) VALUES ($1, $2, $3, $3)", {*id, name, now}) ||
        !tx.run("INSERT INTO tokens (hash, player, created_at) VALUES ($1, $2, $3)", {token_hash, *id, now}))
      return StoreStatus::failed;
    out = {*id, name, now};
    return StoreStatus::ok;
  });
}

StoreStatus SqlStore::player_by_token(const std::string& token_hash, Player& out) {
  return transact(false, [&](Transaction& tx) {
    SqlResult r;
    if (!tx.run("SELECT p.id, p.name, p.created_at, t.hash FROM tokens t JOIN players p ON p.id = t.player "
                "WHERE t.hash = $1",
                {token_hash}, r))
      return StoreStatus::failed;
    // The stored hash is compared again in constant time, so the match does not rest on the
    // database's own comparison alone.
    if (r.empty() || !Secrets::equal(r.text(0, 3), token_hash)) return StoreStatus::not_found;
    out = {r.text(0, 0), r.text(0, 1), r.integer(0, 2)};
    return StoreStatus::ok;
  });
}

StoreStatus SqlStore::rename(const std::string& player, const std::string& name, Player& out) {
  return transact(true, [&](Transaction& tx) {
    SqlResult r;
    if (!tx.run("UPDATE players SET name = $2, seen_at = $3 WHERE id = $1", {player, name, clock_.now_us()}, r))
      return StoreStatus::failed;
    // The update matches no row for an unknown player, which is how that case shows without a
    // separate lookup.
    if (r.changed == 0) return StoreStatus::not_found;
    return read_player(tx, player, out) ? StoreStatus::ok : StoreStatus::failed;
  });
}

StoreStatus SqlStore::achievements(const std::string& player, std::vector<AchievementState>& out) {
  return transact(false, [&](Transaction& tx) {
    SqlResult r;
    if (!tx.run("SELECT achievement, progress, steps, unlocked_at FROM achievements WHERE player = $1", {player}, r))
      return StoreStatus::failed;
    out.clear();
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      AchievementState a{r.text(i, 0), r.real(i, 1), r.integer(i, 2), std::nullopt};
      // A null time stays an empty optional, which means not unlocked; reading it as an integer
      // would give 0, a real time.
      if (!r.null(i, 3)) a.unlocked_us = r.integer(i, 3);
      out.push_back(a);
    }
    return StoreStatus::ok;
  });
}

bool SqlStore::read_achievement(Transaction& tx, const std::string& player, const std::string& id,
                                AchievementState& out) {
  SqlResult r;
  if (!tx.run("SELECT progress, steps, unlocked_at FROM achievements WHERE player = $1 AND achievement = $2",
              {player, id}, r))
    return false;
  // No row yet is a success with zero progress and steps, so a first report builds on these
  // values.
  out = {id, 0, 0, std::nullopt};
  if (r.empty()) return true;
  out.progress = r.real(0, 0);
  out.steps = r.integer(0, 1);
  if (!r.null(0, 2)) out.unlocked_us = r.integer(0, 2);
  return true;
}

// Records the steps' key; `duplicate` when the same report came before.
StoreStatus SqlStore::add_steps(Transaction& tx, const std::string& player, const std::string& achievement,
                                const AchievementReport& report, bool& duplicate) {
  SqlResult r;
  if (!tx.run("SELECT achievement, steps FROM step_keys WHERE player = $1 AND idem_key = $2", {player, report.key}, r))
    return StoreStatus::failed;
  duplicate = !r.empty();
  // The same key with the same achievement and steps is a repeat and succeeds without a new row.
  // With other contents the key was reused for a different report, a conflict.
  if (duplicate)
    return r.text(0, 0) == achievement && r.integer(0, 1) == report.steps ? StoreStatus::ok : StoreStatus::conflict;
  return tx.run("INSERT INTO step_keys (player, idem_key, achievement, steps) VALUES ($1, $2, $3, $4)",
                {player, report.key, achievement, report.steps})
             ? StoreStatus::ok
             : StoreStatus::failed;
}

StoreStatus SqlStore::report(const std::string& player, const std::string& achievement, const AchievementReport& report,
                             AchievementState& out) {
  return transact(true, [&](Transaction& tx) {
    const std::int64_t now = clock_.now_us();
    if (!touch(tx, player, now)) return tx.error() == SqlStatus::ok ? StoreStatus::not_found : StoreStatus::failed;
    bool duplicate = false;
    // Only steps need a key: they add up, so a repeated report would count twice. Progress takes
    // the maximum and can be sent again without harm.
    if (report.steps > 0) {
      const StoreStatus s = add_steps(tx, player, achievement, report, duplicate);
      if (s != StoreStatus::ok) return s;
    }
    if (!read_achievement(tx, player, achievement, out)) return StoreStatus::failed;
    // A repeat answers with the stored state and applies nothing, not even a progress sent along
    // with it.
    if (duplicate) return StoreStatus::ok;
    // Progress never falls: with 40 stored, a report of 25 leaves 40.
    if (report.progress) out.progress = std::max(out.progress, *report.progress);
    out.steps += report.steps;
    // The first unlock time is kept; later reports at 100 do not move it.
    if (!out.unlocked_us && out.progress >= 100.0) out.unlocked_us = now;
    const bool ok = tx.run(
        "INSERT INTO achievements (player, achievement, progress, steps, unlocked_at, updated_at) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (player, achievement) DO UPDATE SET "
        "progress = excluded.progress, steps = excluded.steps, unlocked_at = excluded.unlocked_at, "
        "updated_at = excluded.updated_at",
        {player, achievement, out.progress, out.steps, nullable(out.unlocked_us), now});
    return ok ? StoreStatus::ok : StoreStatus::failed;
  });
}

StoreStatus SqlStore::post_score(const ScorePost& post, ScoreReceipt& out) {
  return transact(true, [&](Transaction& tx) {
    const std::int64_t now = clock_.now_us();
    if (!touch(tx, post.player, now)) return tx.error() == SqlStatus::ok ? StoreStatus::not_found : StoreStatus::failed;
    SqlResult r;
    if (!tx.run("SELECT id, board, score, state, reason FROM scores WHERE player = $1 AND idem_key = $2",
                {post.player, post.key}, r))
      return StoreStatus::failed;
    if (!r.empty()) {
      // A key reused for another board or score is a conflict. A true repeat gets the first post's
      // id and its present state, which may be verified or rejected by now.
      if (r.text(0, 1) != post.board || r.integer(0, 2) != post.score) return StoreStatus::conflict;
      out = {r.text(0, 0), r.integer(0, 2), r.text(0, 3), r.text(0, 4), true};
      return StoreStatus::ok;
    }
    const auto id = new_id("s_");
    if (!id) return StoreStatus::failed;
    // Without a recording there is nothing to replay, so the row is stored as rejected with its
    // check time set, and claim_scores(), which takes only pending rows, passes it by.
    const bool recorded = post.recording.has_value();
    out = {*id, post.score, recorded ? "pending" : "rejected", recorded ? waiting_reason : no_recording_reason, false};
    const bool ok = tx.run(
        "INSERT INTO scores (id, board, player, score, posted_at, idem_key, state, reason, checked_at, "
        "recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
        {*id, post.board, post.player, post.score, now, post.key, out.state, out.reason,
         recorded ? SqlValue{} : SqlValue{now}, nullable(post.recording)});
    return ok ? StoreStatus::ok : StoreStatus::failed;
  });
}

StoreStatus SqlStore::score_state(const std::string& player, const std::string& id, ScoreReceipt& out) {
  return transact(false, [&](Transaction& tx) {
    SqlResult r;
    // The player is part of the condition, so another player's score id reads as not_found.
    if (!tx.run("SELECT id, score, state, reason FROM scores WHERE id = $1 AND player = $2", {id, player}, r))
      return StoreStatus::failed;
    if (r.empty()) return StoreStatus::not_found;
    out = {r.text(0, 0), r.integer(0, 1), r.text(0, 2), r.text(0, 3), false};
    return StoreStatus::ok;
  });
}

StoreStatus SqlStore::claim_scores(std::int64_t lease_us, std::size_t max, std::vector<ClaimedScore>& out) {
  return transact(true, [&](Transaction& tx) {
    out.clear();
    // A fresh mark for each call. finish_score() and defer_score() match on it, so a process whose
    // lease ran out cannot change a score that another has claimed since.
    const auto claim = new_id("c_");
    if (!claim) return StoreStatus::failed;
    const std::int64_t now = clock_.now_us();
    // SQLite has no such clause and needs none: its write transaction already keeps other writers
    // out.
    const std::string sql = claim_sql + (kind_ == "postgresql" ? " FOR UPDATE SKIP LOCKED" : "") + claim_returns;
    SqlResult r;
    if (!tx.run(sql, {*claim, now + lease_us, now, static_cast<std::int64_t>(max)}, r)) return StoreStatus::failed;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      // attempts comes back after the increment, so a first taking reads 1. The empty JSON object
      // serves as the save of a player who has none.
      ClaimedScore c{r.text(i, 0),    r.text(i, 1),    r.text(i, 2), *claim, r.integer(i, 3),
                     r.integer(i, 4), r.integer(i, 5), std::nullopt, "{}"};
      if (!r.null(i, 6)) c.recording = r.text(i, 6);
      SqlResult save;
      if (!tx.run("SELECT data FROM saves WHERE player = $1", {c.player}, save)) return StoreStatus::failed;
      if (!save.empty()) c.save = save.text(0, 0);
      out.push_back(std::move(c));
    }
    return StoreStatus::ok;
  });
}

StoreStatus SqlStore::finish_score(const ClaimedScore& claim, bool verified, const std::string& reason,
                                   bool& finished) {
  return transact(true, [&](Transaction& tx) {
    finished = false;
    const std::int64_t now = clock_.now_us();
    SqlResult r;
    if (!tx.run("UPDATE scores SET state = $3, reason = $4, checked_at = $5, claim = NULL, lease_until = 0 "
                "WHERE id = $1 AND claim = $2 AND state = 'pending'",
                {claim.id, claim.claim, verified ? "verified" : "rejected", reason, now}, r))
      return StoreStatus::failed;
    // No row changed means the claim was lost or the score has already ended. That is no failure,
    // so finished stays false and no board is touched.
    if (r.changed != 1) return StoreStatus::ok;
    finished = true;
    // A rejected score changes no board. For a verified one the count below shares this
    // transaction, so the state and the boards change together or not at all.
    if (!verified) return StoreStatus::ok;
    // The player's row is locked first, as a post locks it, so that two of
    // one player's scores are counted one after the other.
    SqlResult locked;
    const bool ok = tx.run("UPDATE players SET seen_at = seen_at WHERE id = $1", {claim.player}, locked) &&
                    ScoreBoard::count(tx, claim.board, claim.player, claim.score, claim.posted_us, claim.id);
    return ok ? StoreStatus::ok : StoreStatus::failed;
  });
}

// The claim mark stays on the row and only the lease time moves, so any process may take the score
// after until_us. Claiming raised attempts from 0 to 1 and this brings it back to 0, so waiting
// for a save does not use up the limit. A claim already lost matches no row and still returns ok.
StoreStatus SqlStore::defer_score(const ClaimedScore& claim, std::int64_t until_us) {
  return transact(true, [&](Transaction& tx) {
    // A clean give-back: the taking does not count against the score.
    return tx.run(
               "UPDATE scores SET lease_until = $3, attempts = attempts - 1 WHERE id = $1 AND claim = $2 "
               "AND state = 'pending'",
               {claim.id, claim.claim, until_us})
               ? StoreStatus::ok
               : StoreStatus::failed;
  });
}

StoreStatus SqlStore::board(const BoardQuery& query, Board& out) {
  return transact(false, [&](Transaction& tx) {
    // A reading transaction sees one snapshot, so the ranks and rows of a board agree even while
    // scores are being counted.
    return ScoreBoard::read(tx, query, clock_.now_us(), out) ? StoreStatus::ok : StoreStatus::failed;
  });
}

bool SqlStore::read_save(Transaction& tx, const std::string& player, Save& out) {
  SqlResult r;
  if (!tx.run("SELECT revision, data, updated_at FROM saves WHERE player = $1", {player}, r)) return false;
  // A player without a save gets a default Save and true; false means only that the statement
  // failed.
  out = {};
  if (!r.empty()) out = {r.integer(0, 0), r.text(0, 1), r.integer(0, 2)};
  return true;
}

StoreStatus SqlStore::load_save(const std::string& player, Save& out) {
  return transact(false,
                  [&](Transaction& tx) { return read_save(tx, player, out) ? StoreStatus::ok : StoreStatus::failed; });
}

StoreStatus SqlStore::put_save(const std::string& player, std::int64_t revision, const std::string& data, Save& out) {
  return transact(true, [&](Transaction& tx) {
    const std::int64_t now = clock_.now_us();
    if (!touch(tx, player, now)) return tx.error() == SqlStatus::ok ? StoreStatus::not_found : StoreStatus::failed;
    if (!read_save(tx, player, out)) return StoreStatus::failed;
    // The caller must name the revision it built on: with 7 stored, sending 7 writes 8, while
    // sending 6 is stale and leaves the stored save in out. The row locked by touch() keeps two
    // devices from both passing this test.
    if (out.revision != revision) return StoreStatus::stale;
    out = {revision + 1, data, now};
    const bool ok = tx.run(
        "INSERT INTO saves (player, revision, data, updated_at) VALUES ($1, $2, $3, $4) ON CONFLICT (player) DO "
        "UPDATE SET revision = excluded.revision, data = excluded.data, updated_at = excluded.updated_at",
        {player, out.revision, data, now});
    return ok ? StoreStatus::ok : StoreStatus::failed;
  });
}

StoreStatus SqlStore::create_link(const std::string& player, const std::string& code_hash, std::int64_t expires_us) {
  return transact(true, [&](Transaction& tx) {
    return tx.run("INSERT INTO link_codes (hash, player, expires_at) VALUES ($1, $2, $3)",
                  {code_hash, player, expires_us})
               ? StoreStatus::ok
               : StoreStatus::failed;
  });
}

StoreStatus SqlStore::redeem_link(const std::string& code_hash, const std::string& token_hash, Player& out) {
  return transact(true, [&](Transaction& tx) {
    const std::int64_t now = clock_.now_us();
    SqlResult r;
    // One statement tests and marks the code, so of two devices using it at once only one gets a
    // row back. A code is already refused at the very moment of expires_at. Unknown, used and
    // expired codes all read as not_found.
    if (!tx.run("UPDATE link_codes SET used_at = $2 WHERE hash = $1 AND used_at IS NULL AND expires_at > $2 "
                "RETURNING player",
                {code_hash, now}, r))
      return StoreStatus::failed;
    if (r.empty()) return StoreStatus::not_found;
    const std::string player = r.text(0, 0);
    // If a step here fails, the rollback also clears the used mark, so the code can be tried
    // again.
    const bool ok =
        tx.run("INSERT INTO tokens (hash, player, created_at) VALUES ($1, $2, $3)", {token_hash, player, now}) &&
        touch(tx, player, now) && read_player(tx, player, out);
    return ok ? StoreStatus::ok : StoreStatus::failed;
  });
}

StoreStatus SqlStore::seed_scores(const std::string& board, const std::vector<SeedScore>& scores) {
  return transact(true, [&](Transaction& tx) {
    // The whole list is one transaction: a failure on the last score undoes the first. Players who
    // exist keep their row and name. Seeded scores are stored as verified, so no worker replays
    // them, and each one's id doubles as its key.
    for (const SeedScore& s : scores) {
      const auto id = new_id("s_");
      if (!id) return StoreStatus::failed;
      const bool ok =
          tx.run(
              "INSERT INTO players (id, name, created_at, seen_at) VALUES ($1, $2, $3, $3) ON CONFLICT (id) DO "
              "NOTHING",
              {s.player, s.name, s.at_us}) &&
          tx.run(
              "INSERT INTO scores (id, board, player, score, posted_at, idem_key, state, reason, checked_at) "
              "VALUES ($1, $2, $3, $4, $5, $1, 'verified', 'seeded', $5)",
              {*id, board, s.player, s.score, s.at_us}) &&
          ScoreBoard::count(tx, board, s.player, s.score, s.at_us, *id);
      if (!ok) return StoreStatus::failed;
    }
    return StoreStatus::ok;
  });
}

StoreStatus SqlStore::spend_rate(const std::string& bucket, double per_minute, double capacity, double cost,
                                 RateSpend& out) {
  return transact(true, [&](Transaction& tx) {
    // Microseconds in a minute: 60 a minute becomes 0.000001 tokens per microsecond.
    const double per_us = per_minute / 60e6;
    SqlResult r;
    if (!tx.run(spend_sql, {bucket, capacity, cost, clock_.now_us(), per_us}, r) || r.empty())
      return StoreStatus::failed;
    out.allowed = r.integer(0, 1) == 1;
    // When refused, the returned tokens are the refilled, unspent ones. With a cost of 1, 0.25
    // tokens and 30 a minute, 0.75 are missing at 0.5 a second, so 1.5 is rounded up to 2 seconds.
    // per_minute must be above 0, which SharedRateLimiter sees to.
    const double missing = cost - r.real(0, 0);
    out.retry_after_s = out.allowed ? 0 : std::max(1, static_cast<int>(std::ceil(missing / (per_minute / 60.0))));
    return StoreStatus::ok;
  });
}

StoreStatus SqlStore::prune_rates(std::int64_t idle_us) {
  return transact(true, [&](Transaction& tx) {
    // Spends move at_us whether granted or refused, so a bucket still in use is not dropped.
    return tx.run("DELETE FROM rate_limits WHERE at_us < $1", {clock_.now_us() - idle_us}) ? StoreStatus::ok
                                                                                           : StoreStatus::failed;
  });
}

}  // namespace kcs
