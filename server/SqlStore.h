// SqlStore: the Store over a pool of SQL connections, the same statements for
// SQLite and PostgreSQL. Each operation is one transaction, run again (a few
// times) when the database asks for it: busy, a deadlock, or a unique key
// taken by a concurrent request (whose row the next run then finds).
//
// A score waits as pending until a verifier claims it (a row lock taken with
// SKIP LOCKED on PostgreSQL, so processes never wait for each other's claims)
// and ends it, verified and counted in the same transaction, or rejected: the
// move from pending happens once, under the claim that made it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/Clock.h"
#include "server/ConnectionPool.h"
#include "server/Store.h"
#include "server/Transaction.h"

namespace kcs {

class SqlStore : public Store {
 public:
  SqlStore(std::unique_ptr<ConnectionPool> pool, std::string kind, const Clock& clock)
      : pool_(std::move(pool)), kind_(std::move(kind)), clock_(clock) {}

  std::string kind() const override { return kind_; }
  bool healthy() override;

  StoreStatus create_player(const std::string& name, const std::string& token_hash, Player& out) override;
  StoreStatus player_by_token(const std::string& token_hash, Player& out) override;
  StoreStatus rename(const std::string& player, const std::string& name, Player& out) override;
  StoreStatus achievements(const std::string& player, std::vector<AchievementState>& out) override;
  StoreStatus report(const std::string& player, const std::string& achievement, const AchievementReport& report,
                     AchievementState& out) override;
  StoreStatus post_score(const ScorePost& post, ScoreReceipt& out) override;
  StoreStatus score_state(const std::string& player, const std::string& id, ScoreReceipt& out) override;
  StoreStatus claim_scores(std::int64_t lease_us, std::size_t max, std::vector<ClaimedScore>& out) override;
  StoreStatus finish_score(const ClaimedScore& claim, bool verified, const std::string& reason,
                           bool& finished) override;
  StoreStatus defer_score(const ClaimedScore& claim, std::int64_t until_us) override;
  StoreStatus board(const BoardQuery& query, Board& out) override;
  StoreStatus load_save(const std::string& player, Save& out) override;
  StoreStatus put_save(const std::string& player, std::int64_t revision, const std::string& data, Save& out) override;
  StoreStatus create_link(const std::string& player, const std::string& code_hash, std::int64_t expires_us) override;
  StoreStatus redeem_link(const std::string& code_hash, const std::string& token_hash, Player& out) override;
  StoreStatus seed_scores(const std::string& board, const std::vector<SeedScore>& scores) override;
  bool shares_rate_limits() const override { return kind_ == "postgresql"; }
  StoreStatus spend_rate(const std::string& bucket, double per_minute, double capacity, double cost,
                         RateSpend& out) override;
  StoreStatus prune_rates(std::int64_t idle_us) override;

  // The reason a pending score shows, and that of a score posted without a recording.
  static constexpr const char* waiting_reason = "waiting for its replay";
  static constexpr const char* no_recording_reason = "a score needs the recording of its ride";

 private:
  using Body = std::function<StoreStatus(Transaction&)>;
  StoreStatus transact(bool write, const Body& body);
  static bool touch(Transaction& tx, const std::string& player, std::int64_t now);
  static bool read_player(Transaction& tx, const std::string& id, Player& out);
  static bool read_achievement(Transaction& tx, const std::string& player, const std::string& id,
                               AchievementState& out);
  StoreStatus add_steps(Transaction& tx, const std::string& player, const std::string& achievement,
                        const AchievementReport& report, bool& duplicate);
  static bool read_save(Transaction& tx, const std::string& player, Save& out);

  std::unique_ptr<ConnectionPool> pool_;
  std::string kind_;
  const Clock& clock_;
};

}  // namespace kcs
