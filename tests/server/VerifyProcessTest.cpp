// Several kovan-services processes on one throwaway PostgreSQL database share
// the verification of scores and the rate limits: one process killed with
// SIGKILL in the middle of a batch leaves its scores to the others, and every
// score ends verified or rejected exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "server/PgConnection.h"
#include "tests/server/PgCluster.h"
#include "tests/server/RecordedRide.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/ServiceProcess.h"

namespace {

using nlohmann::json;

std::string scores_path() { return std::string("/v1/leaderboards/") + test::board_id() + "/scores"; }

// One number from the database.
std::int64_t count(kcs::PgConnection& db, const std::string& sql) {
  kcs::SqlResult r;
  return db.run(sql, {}, r) == kcs::SqlStatus::ok && !r.empty() ? r.integer(0, 0) : -1;
}

std::vector<std::string> process_args(const std::string& url, const test::TempContent& dir, int n,
                                      const std::vector<std::string>& more) {
  std::vector<std::string> a = {"--database", url, "--data-dir", (dir.data() / std::to_string(n)).string()};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

}  // namespace

TEST(VerifyProcesses, ThreeProcessesVerifyEveryScoreExactlyOnceThoughOneIsKilledMidBatch) {
  if (test::PgCluster::bin_dir().empty()) GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
  const test::RecordedRide ride = test::record_ride(5, 60);
  ASSERT_GE(ride.score, 0) << ride.why;
  const json good = json::parse(ride.recording);
  json no_jump = good;  // the first jump left out: the ride ends elsewhere
  for (std::size_t i = 0; i < no_jump["events"].size(); ++i)
    if (no_jump["events"][i]["kind"] == "tap") {
      no_jump["events"].erase(i);
      break;
    }
  ASSERT_NE(no_jump, good) << "the bot jumped";

  test::PgCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.why();
  const std::string url = cluster.database();
  ASSERT_FALSE(url.empty());
  test::TempContent dir;
  const std::vector<std::string> flags = {"--verify-threads",   "2", "--verify-lease",   "2",
                                          "--rate-per-address", "0", "--rate-per-token", "0"};
  std::vector<std::unique_ptr<test::ServiceProcess>> procs;
  for (int n = 0; n < 3; ++n) {
    procs.push_back(std::make_unique<test::ServiceProcess>(process_args(url, dir, n, flags)));
    ASSERT_GT(procs.back()->port(), 0) << procs.back()->output();
  }

  // Each player posts the ride, the ride claiming a meter more, and the ride without its first jump.
  constexpr int players = 30;
  struct Post {
    std::string token, id;
    bool counts;
  };
  std::vector<Post> posts;
  for (int p = 0; p < players; ++p) {
    test::ApiClient c("127.0.0.1", procs[p % 3]->port());
    const std::string token = c.sign_up();
    const std::pair<json, std::int64_t> kinds[] = {{good, ride.score}, {good, ride.score + 1}, {no_jump, ride.score}};
    for (int k = 0; k < 3; ++k) {
      const test::Answer a =
          c.post(scores_path(),
                 json{{"score", kinds[k].second}, {"key", "ride-" + std::to_string(k)}, {"recording", kinds[k].first}},
                 token);
      ASSERT_EQ(a.status, 202) << a.body;
      ASSERT_EQ(a.body["state"], "pending");
      posts.push_back({token, a.body["id"], k == 0});
    }
  }

  auto db = [&] {
    std::string error;
    auto c = kcs::PgConnection::open(url, error);
    EXPECT_TRUE(c) << error;
    return c;
  }();
  ASSERT_TRUE(db);
  // Kill one process once a quarter of the batch is done: its workers are in
  // the middle of replays, their scores claimed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (count(*db, "SELECT COUNT(*) FROM scores WHERE state <> 'pending'") < players * 3 / 4 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  procs[1]->kill_now();
  while (count(*db, "SELECT COUNT(*) FROM scores WHERE state = 'pending'") > 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(count(*db, "SELECT COUNT(*) FROM scores WHERE state = 'pending'"), 0) << "every score ends";
  EXPECT_GE(count(*db, "SELECT COUNT(*) FROM scores WHERE attempts > 1"), 1)
      << "the killed process left claimed scores that another took after the lease";

  test::ApiClient c("127.0.0.1", procs[0]->port());
  for (const Post& p : posts) {
    const test::Answer a = c.get(scores_path() + "/" + p.id, p.token);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["state"], p.counts ? "verified" : "rejected") << a.body;
    if (!p.counts) {
      EXPECT_EQ(a.body["reason"], "the ride does not replay to this distance");
    }
  }
  // Counted once each: one row per player, and the bucket counts (which a
  // second count would raise) agree.
  const test::Answer board = c.get(std::string("/v1/leaderboards/") + test::board_id() + "?limit=100");
  EXPECT_EQ(board.body["total"], players);
  ASSERT_EQ(board.body["top"].size(), static_cast<std::size_t>(players));
  for (const auto& row : board.body["top"]) EXPECT_EQ(row["score"], ride.score);
  EXPECT_EQ(count(*db, "SELECT SUM(players) FROM score_counts WHERE level = 0"), 2 * players);  // all time and week
}

TEST(VerifyProcesses, RateLimitsHoldAcrossProcessesOnOneDatabase) {
  if (test::PgCluster::bin_dir().empty()) GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
  test::PgCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.why();
  const std::string url = cluster.database();
  test::TempContent dir;
  // 60 a minute: a burst of 10, then one a second.
  const std::vector<std::string> flags = {"--verify-threads", "0", "--rate-per-token", "60", "--rate-per-address", "0"};
  test::ServiceProcess a(process_args(url, dir, 0, flags)), b(process_args(url, dir, 1, flags));
  ASSERT_GT(a.port(), 0) << a.output();
  ASSERT_GT(b.port(), 0) << b.output();
  test::ApiClient ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
  const std::string token = ca.sign_up();
  int allowed = 0, limited = 0;
  for (int i = 0; i < 20; ++i) {
    const test::Answer r = (i % 2 ? cb : ca).get("/v1/players/me", token);
    allowed += r.status == 200;
    limited += r.status == 429;
    if (r.status == 429) {
      EXPECT_FALSE(r.header("Retry-After").empty());
    }
  }
  // One budget for both processes (each alone would let 10 through).
  EXPECT_GE(allowed, 10);
  EXPECT_LE(allowed, 11);  // a second's refill at most
  EXPECT_EQ(allowed + limited, 20);
}
