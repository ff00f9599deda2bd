// The kovan-services program itself: its flags, one clear line and a non-zero
// exit for what stops it from serving, and no acknowledged write lost when it
// is killed with SIGKILL in the middle of writes (SQLite, then PostgreSQL).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "server/SqliteConnection.h"
#include "tests/server/PgCluster.h"
#include "tests/server/RecordedRide.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/ServiceProcess.h"

namespace {

using nlohmann::json;

struct ProgramExit {
  int status;
  std::string output;
};

// Runs the program (bounded to 20 s) and takes its exit status and output.
ProgramExit run(const std::string& args) {
  const std::string cmd = std::string("timeout 20 ") + KCS_SERVICES_BINARY + " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int status = ::pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kcs-proc-XXXXXX";
    if (::mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(ServerProgram, HelpAndVersionAnswerAndExitZero) {
  const ProgramExit help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* flag : {"--listen", "--data-dir", "--database", "--cert", "--key", "--web", "--allow-origin"})
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
  const ProgramExit version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("kovan-services ") + KCS_VERSION + "\n");
}

TEST(ServerProgram, WhatStopsItFromServingIsOneClearLineAndANonZeroExit) {
  TempDir dir;
  // A port that is taken.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string taken = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  // A file that is not a database, and a database newer than this program.
  std::filesystem::create_directories(dir.path() + "/garbage");
  std::ofstream(dir.path() + "/garbage/services.sqlite3") << std::string(8192, 'g');
  {
    std::string error;
    auto c = kcs::SqliteConnection::open(dir.path() + "/newer.db", std::make_shared<std::mutex>(), error);
    ASSERT_TRUE(c) << error;
    ASSERT_TRUE(
        c->script("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                  "applied_at BIGINT NOT NULL); INSERT INTO schema_migrations VALUES (999, 'future', 0);"));
  }
  const std::string d = " --data-dir " + dir.path() + "/data";
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"--bogus", "unknown argument \"--bogus\""},
      {"--listen", "--listen needs a value"},
      {"--listen nohost", "bad value for --listen"},
      {"--listen 127.0.0.1:70000", "bad value for --listen"},
      {"--threads 0", "bad value for --threads"},
      {"--cert only.pem", "--cert and --key go together"},
      {"--listen " + taken + d, "cannot listen on " + taken},
      {"--data-dir /dev/null/sub", "cannot make the data folder"},
      {"--data-dir " + dir.path() + "/garbage", "cannot open the database"},
      {"--database sqlite:/nonexistent-kcs/x.db" + d, "cannot open the database"},
      {"--database sqlite:" + dir.path() + "/newer.db" + d, "newer than this server's"},
      {"--database mysql://user:secret@host/db" + d, "unknown database \"mysql\""},
      {"--database postgresql://kcs@127.0.0.1:1/none" + d, "cannot connect to the PostgreSQL database"},
      {"--catalog " + dir.path() + "/none.json" + d, "cannot read the catalog"},
      {"--cert " + dir.path() + "/no.pem --key " + dir.path() + "/no.pem" + d, "cannot load the certificate"},
  };
  for (const Case& k : cases) {
    const ProgramExit r = run(k.args);
    EXPECT_NE(r.status, 0) << k.args;
    EXPECT_NE(r.output.find(k.says), std::string::npos) << k.args << " said: " << r.output;
    EXPECT_EQ(r.output.find("secret"), std::string::npos) << k.args;  // no password repeated
    EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
  ::close(fd);
}

// Writers post scores as fast as the server takes them; the server is killed
// with SIGKILL mid-stream and started again on the same database; every score
// it had acknowledged is there (a retry of its key is a duplicate).
void no_acknowledged_write_lost(const std::vector<std::string>& args) {
  std::map<std::string, std::string> acked;  // key -> score id
  std::vector<std::string> tokens;
  {
    test::ServiceProcess server(args);
    ASSERT_GT(server.port(), 0) << server.output();
    test::ApiClient setup("127.0.0.1", server.port());
    for (int t = 0; t < 4; ++t) tokens.push_back(setup.sign_up());
    std::mutex m;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
      writers.emplace_back([&, t] {
        test::ApiClient c("127.0.0.1", server.port());
        for (int i = 0; i < 5000 && !stop; ++i) {
          const std::string key = "w" + std::to_string(t) + "-" + std::to_string(i);
          const test::Answer a = c.post(std::string("/v1/leaderboards/") + test::board_id() + "/scores",
                                        json{{"score", i}, {"key", key}}, tokens[t]);
          if (a.status != 202) break;
          std::lock_guard<std::mutex> lock(m);
          acked[key] = a.body["id"];
        }
      });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m);
        if (acked.size() >= 300 || std::chrono::steady_clock::now() > deadline) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.kill_now();
    stop = true;
    for (auto& w : writers) w.join();
  }
  ASSERT_GE(acked.size(), 50u);
  test::ServiceProcess again(args);
  ASSERT_GT(again.port(), 0) << again.output();
  test::ApiClient c("127.0.0.1", again.port());
  std::size_t found = 0;
  for (const auto& [key, id] : acked) {
    const int t = key[1] - '0';
    const int i = std::stoi(key.substr(3));
    const test::Answer a = c.post(std::string("/v1/leaderboards/") + test::board_id() + "/scores",
                                  json{{"score", i}, {"key", key}}, tokens[t]);
    found += a.status == 202 && a.body["duplicate"] == true && a.body["id"] == id;
  }
  EXPECT_EQ(found, acked.size());
}

TEST(ServerProgram, ASigkillUnderWritesLosesNoAcknowledgedWriteOnSqlite) {
  TempDir dir;
  no_acknowledged_write_lost({"--data-dir", dir.path(), "--rate-per-address", "0", "--rate-per-token", "0"});
}

TEST(ServerProgram, ASigkillUnderWritesLosesNoAcknowledgedWriteOnPostgresql) {
  if (test::PgCluster::bin_dir().empty()) GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
  test::PgCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.why();
  TempDir dir;
  no_acknowledged_write_lost(
      {"--data-dir", dir.path(), "--database", cluster.database(), "--rate-per-address", "0", "--rate-per-token", "0"});
}

// Two server processes on one PostgreSQL database: a player signed in on one is
// known to the other, and the same score posted to both at once counts once.
TEST(ServerProgram, TwoProcessesShareOnePostgresqlDatabase) {
  if (test::PgCluster::bin_dir().empty()) GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
  test::PgCluster cluster;
  ASSERT_TRUE(cluster.ok()) << cluster.why();
  const std::string db = cluster.database();
  TempDir dir;
  const std::vector<std::string> args = {"--data-dir",         dir.path(), "--database",       db,
                                         "--rate-per-address", "0",        "--rate-per-token", "0"};
  test::ServiceProcess one(args), two(args);
  ASSERT_GT(one.port(), 0) << one.output();
  ASSERT_GT(two.port(), 0) << two.output();
  test::ApiClient a("127.0.0.1", one.port()), b("127.0.0.1", two.port());
  std::string id;
  const std::string token = a.sign_up(&id);
  EXPECT_EQ(b.get("/v1/players/me", token).body["id"], id);

  // The same keys posted to both at once count once; the scores, a ride the
  // game recorded, are verified by either process and counted on the one board.
  const test::RecordedRide ride = test::record_ride(5, 20);
  ASSERT_GE(ride.score, 0) << ride.why;
  const json recording = json::parse(ride.recording);
  const std::string path = std::string("/v1/leaderboards/") + test::board_id() + "/scores";
  std::atomic<int> fresh{0}, accepted{0};
  std::mutex m;
  std::set<std::string> ids;
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t)
    posters.emplace_back([&, t] {
      test::ApiClient c("127.0.0.1", t % 2 ? one.port() : two.port());
      for (int i = 0; i < 20; ++i) {
        const test::Answer r = c.post(
            path, json{{"score", ride.score}, {"key", "both-" + std::to_string(i)}, {"recording", recording}}, token);
        accepted += r.status == 202;
        fresh += r.status == 202 && r.body["duplicate"] == false;
        std::lock_guard<std::mutex> lock(m);
        if (r.status == 202) ids.insert(r.body["id"]);
      }
    });
  for (auto& p : posters) p.join();
  EXPECT_EQ(accepted, 160);
  EXPECT_EQ(fresh, 20);
  ASSERT_EQ(ids.size(), 20u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (const std::string& score_id : ids) {
    std::string state = "pending";
    while (state == "pending" && std::chrono::steady_clock::now() < deadline) {
      state = a.get(path + "/" + score_id, token).body.value("state", "");
      if (state == "pending") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(state, "verified") << score_id;
  }
  const std::string board = std::string("/v1/leaderboards/") + test::board_id();
  EXPECT_EQ(a.get(board, token).body["me"]["score"], ride.score);
  EXPECT_EQ(b.get(board, token).body["total"], 1);
}

}  // namespace
