/*
 * Measures how fast posted rides are replayed and confirmed, alone and behind several server
 * processes sharing one PostgreSQL. verify_rows() first has the game record two rides, then times
 * replays of the long one on this thread. That rate sizes the scaling runs, in which pending
 * scores are inserted straight into the database and the servers drain them. The last two phases
 * post the short ride over HTTP, once on a schedule to time a score's way to a rank and once as a
 * random mix of requests. A phase that cannot start adds a row saying so in place of its figures.
 */
#include "bench/suite/VerifyBench.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "bench/suite/Process.h"
#include "server/PgConnection.h"
#include "server/verify/RideReplay.h"
#include "tests/server/PgCluster.h"

namespace benchlog {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* board = "KvC7x2Qm9LrT4pWzB1";
// With three processes this makes six verifier threads in all.
constexpr int verify_threads = 2;     // per server process in the rows of three processes
constexpr int scaling_threads = 1;    // per server process in the scaling row: one core each
constexpr double scaling_work_s = 4;  // the seconds of replays each scaling run is sized for
// The 1000 posts take 10 s to send. The 150 pollers come to 50 connections a process, below the 64
// threads each is started with, so no poller waits for a free server thread.
constexpr int paced_posts = 1000, paced_rate = 100, pollers = 150;  // fewer than the servers' threads
// The 64 connections split 22, 21 and 21 over three processes, each started with 48 threads.
constexpr int load_players = 10'000, load_connections = 64;
constexpr double load_s = 20;
// Counted over all connections together; the run ends at this or at load_s, whichever comes first.
constexpr long load_max_requests = 400'000;

std::string fmt(const char* f, double v) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Takes a copy, so the caller's samples keep their order. The index is held to the last element,
// which makes q = 1.0 the maximum.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// A score of -1 marks a ride that was not recorded, with the reason in `why`; verify_rows() tests
// the score before using the recording.
struct Ride {
  std::string recording;
  std::int64_t score = -1;
  std::string why;
};

// A ride the game itself records: the bot from the start-up screen, `seconds`
// in the ride, then left from the pause panel (the game reports its score).
Ride record(const std::string& game, const fs::path& work, int seconds) {
  // The length is part of the name, so the long and the short ride do not overwrite each other's
  // script, data and recording.
  const fs::path dir = work / ("ride-" + std::to_string(seconds));
  fs::create_directories(dir);
  const fs::path script = dir / "script.txt", file = dir / "ride.json";
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(script) << "until scene \"1\" 60\nwait " << seconds
                        << "\nclick MainMenuManager.Pause\nwait 0.5\nclick major_distance.home\nwait 0.2\ndump\n";
  Child c = start({game, "--headless", "--autoplay", "--seed", "11", "--data-dir", (dir / "data").string(), "--record",
                   file.string(), "--script", script.string()},
                  {{"SDL_VIDEODRIVER", "offscreen"}}, "", true);
  // The limit is wall time: the headless game has to get through a 600-second ride in less than
  // 300 s, or it is ended and the ride counts as not recorded.
  const Exit e = finish(c, 300);
  Ride r;
  // Takes the last dump in the output and parses to the end of the text. Without a dump, or with
  // one that does not parse, the value is no object and the next test reports it.
  const auto last = e.out.rfind("{\"scene\"");
  const json dump = last == std::string::npos ? json() : json::parse(e.out.substr(last), nullptr, false);
  if (e.status != 0 || !dump.is_object()) return r.why = "the game did not record the ride", r;
  const json& posted = dump["services"]["scores_posted"];
  if (!posted.is_array() || posted.empty()) return r.why = "the game reported no score", r;
  r.score = posted.back()["score"].get<std::int64_t>();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // Kept as the raw text of the file, since score_body() and insert_pending() pass it on
  // unchanged.
  r.recording = text.str();
  return r;
}

struct Server {
  Child child;
  int port = 0;
};

// The port is read from the captured output, so this returns only once the server listens or 30 s
// have passed; a port of 0 means it did not.
Server start_server(const std::string& binary, const std::vector<std::string>& args) {
  Server s;
  std::vector<std::string> argv = {binary, "--listen", "127.0.0.1:0", "--quiet"};
  argv.insert(argv.end(), args.begin(), args.end());
  s.child = start(argv, {}, "", true);
  s.port = wait_listening_port(s.child, 30);
  return s;
}

// `n` processes on `url`, each with `flags`; empty when one did not start.
std::vector<Server> start_servers(const std::string& binary, int n, const std::string& url, const fs::path& dir,
                                  const std::vector<std::string>& flags) {
  std::vector<Server> out;
  for (int i = 0; i < n; ++i) {
    // The processes share the database but get a data directory each, named by their index.
    std::vector<std::string> args = {"--database", url, "--data-dir", (dir / std::to_string(i)).string()};
    args.insert(args.end(), flags.begin(), flags.end());
    out.push_back(start_server(binary, args));
    if (out.back().port == 0) {
      // The list already holds the server that failed, so its process is collected along with
      // those that came up before it.
      for (auto& s : out) stop(s.child);
      return {};
    }
  }
  return out;
}

void stop_all(std::vector<Server>& servers) {
  for (auto& s : servers) stop(s.child);
  // Emptied so that no later loop can signal a process id that has already been collected.
  servers.clear();
}

httplib::Client client(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  // A request without an answer for 20 s comes back as an empty result instead of blocking its
  // thread for good.
  c.set_read_timeout(20);
  return c;
}

httplib::Headers auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// Returns the first column of the first row, or -1 when the query fails or gives no row. A count
// is never negative, so callers can tell failure from zero.
std::int64_t count(kcs::PgConnection& db, const std::string& sql) {
  kcs::SqlResult r;
  return db.run(sql, {}, r) == kcs::SqlStatus::ok && !r.empty() ? r.integer(0, 0) : -1;
}

// Waits until no score of `db` is pending (or `timeout_s`); the seconds it took.
double wait_verified(kcs::PgConnection& db, double timeout_s) {
  // A failed count gives -1, which is not 0, so an error keeps the wait going instead of passing
  // for a drained queue. Polling every 10 ms can add about that much to the result. A timeout is
  // not signalled: the caller has to count what was verified.
  const auto t0 = Clock::now();
  while (count(db, "SELECT COUNT(*) FROM scores WHERE state = 'pending'") != 0 && since(t0) < timeout_s) sleep_s(0.01);
  return since(t0);
}

// `m` players with one pending score each of `ride`, made visible at once.
bool insert_pending(kcs::PgConnection& db, const Ride& ride, int m) {
  kcs::SqlResult r;
  const std::int64_t n = m;
  const auto now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // One transaction, so the servers see all the scores at once or none. generate_series makes the
  // rows inside the database, so the recording is sent once however large m is. Posting times are
  // now + 1, now + 2 and so on, which keeps them distinct. A step that fails ends the chain before
  // the commit.
  return db.begin(true) &&
         db.run(
             "INSERT INTO players (id, name, created_at, seen_at) SELECT 'p_bench' || g, 'Rider', 0, 0 "
             "FROM generate_series(1, CAST($1 AS INTEGER)) g",
             {n}, r) == kcs::SqlStatus::ok &&
         db.run(
             "INSERT INTO scores (id, board, player, score, posted_at, idem_key, state, reason, recording) "
             "SELECT 's_bench' || g, CAST($2 AS TEXT), 'p_bench' || g, CAST($3 AS BIGINT), CAST($4 AS BIGINT) + g, "
             "'k' || g, 'pending', 'waiting for its replay', CAST($5 AS TEXT) FROM generate_series(1, CAST($1 AS "
             "INTEGER)) g",
             {n, std::string(board), ride.score, now, ride.recording}, r) == kcs::SqlStatus::ok &&
         db.commit();
}

std::unique_ptr<kcs::PgConnection> connect(const std::string& url) {
  std::string error;
  // The error text is dropped; callers test the pointer and carry on without a connection or
  // report that the run did not start.
  return kcs::PgConnection::open(url, error);
}

// Replays of the ten-minute ride on this thread: verifications a second per core.
double per_core(const Ride& ten, std::vector<ServicesRow>& rows) {
  // One replay object serves all runs, so what it sets up on the first play is not paid again in
  // the timed ones.
  const kcs::RideReplay replay(KC_SOURCE_CONTENT_DIR);
  const kcs::ReplayLimits limits;
  const auto first = replay.play(ten.recording, limits);  // the one-time set-up, and a check
  if (first.status != kcs::ReplayStatus::replayed || first.reports.empty() || first.reports.back().score != ten.score) {
    rows.push_back(
        {"Verifications a second per core, ten-minute rides", "", "the ride did not replay", "", "", "-", "**no**"});
    // A rate of 0 also tells verify_rows() to leave out the scaling runs, which are sized by it.
    return 0;
  }
  // Time spent by this thread alone, so other work on the machine does not lower the rate per core
  // as it would with wall time.
  const double cpu0 = kcs::RideReplay::thread_cpu_seconds();
  const auto t0 = Clock::now();
  int n = 0;
  bool same = true;
  // Stops after 40 replays or 6 s. The time is tested before each one, so at least one runs and
  // the divisions by n below hold.
  while (n < 40 && since(t0) < 6) {
    const auto r = replay.play(ten.recording, limits);
    same = same && !r.reports.empty() && r.reports.back().score == ten.score;
    ++n;
  }
  const double cpu = kcs::RideReplay::thread_cpu_seconds() - cpu0, wall = since(t0);
  // 40 replays in 0.32 s of CPU are 125 a second, shown as 1.25x against the goal of 100.
  const double rate = n / cpu;
  rows.push_back({"Verifications a second per core, ten-minute rides",
                  "RideReplay in this process on one thread: a recorded ten-minute autoplay ride (36,000 frames), "
                  "the game's simulation headless, settings in memory",
                  fmt("%.1f verifications/s per core", rate) + fmt(" (%.1f ms CPU", 1000 * cpu / n) +
                      fmt(", %.1f ms wall a ride", 1000 * wall / n) + fmt(", %.0f replays", n) +
                      (same ? ", each to the reported score)" : ", **some to another score**)"),
                  "-", fmt("%.2fx", rate / 100), ">= 100 a second", rate >= 100 ? "yes" : "**no**"});
  return rate;
}

// Verification throughput with 1, 2 and 3 processes on one database.
void scaling(const std::string& binary, const Ride& ten, double rate1, test::PgCluster& cluster, const fs::path& work,
             std::vector<ServicesRow>& rows) {
  std::vector<double> rates;
  std::string figure;
  for (int k = 1; k <= 3; ++k) {
    const std::string url = cluster.database();
    // Started before any score exists, so the time measured below holds no process start-up.
    std::vector<Server> procs = start_servers(binary, k, url, work / ("scale" + std::to_string(k)),
                                              {"--verify-threads", std::to_string(scaling_threads)});
    auto db = connect(url);
    // Work grows with the number of processes, so each run should last about scaling_work_s if
    // scaling is linear: at 125 a second, two processes get 125 * 1 * 2 * 4 = 1000 rides. At least
    // 12 are used on a slow machine.
    const int m = std::max(12, static_cast<int>(rate1 * scaling_threads * k * scaling_work_s));
    if (procs.empty() || !db || !insert_pending(*db, ten, m)) {
      stop_all(procs);
      rows.push_back({"Verification throughput, 1 to 3 processes", "", "a run did not start", "", "", "-", "**no**"});
      return;
    }
    const double s = wait_verified(*db, 120);
    // Scores can leave 'pending' without being verified, so the figure states the verified count
    // when it differs from m.
    const std::int64_t verified = count(*db, "SELECT COUNT(*) FROM scores WHERE state = 'verified'");
    stop_all(procs);
    rates.push_back(m / s);
    figure += (figure.empty() ? "" : "; ") + fmt("%.0f", k) + (k == 1 ? " process: " : " processes: ") +
              fmt("%.1f/s", m / s) + fmt(" (%.0f rides", m) + fmt(" in %.2f s", s) +
              (verified == m ? "" : fmt(", only %.0f verified", static_cast<double>(verified))) + ")";
  }
  double worst = 1;
  // rates[k] belongs to k + 1 processes. Rates of 100, 180 and 255 give 180 / 200 = 0.90 and 255 /
  // 300 = 0.85, so the row shows 0.85x. Starting from 1 means a better than linear run still reads
  // 1.00x.
  for (std::size_t k = 1; k < rates.size(); ++k) worst = std::min(worst, rates[k] / ((k + 1) * rates[0]));
  rows.push_back({"Verification throughput, 1 to 3 processes",
                  "kovan-services processes on one PostgreSQL (throwaway cluster, fsync on), " +
                      std::to_string(scaling_threads) +
                      " verifier thread each; ten-minute rides made pending at once, timed until none is",
                  figure, "linear: k x the one process's", fmt("%.2fx", worst), ">= 0.8x of linear",
                  worst >= 0.8 ? "yes" : "**no**"});
}

// Signs up `n` players, spread over the servers; their tokens.
std::vector<std::string> sign_up(const std::vector<Server>& procs, int n, int connections) {
  // A failed sign-up leaves an empty string in its place, so an index always means the same
  // player; load_run() counts the non-empty ones.
  std::vector<std::string> tokens(static_cast<std::size_t>(n));
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < connections; ++w)
    threads.emplace_back([&, w] {
      httplib::Client c = client(procs[static_cast<std::size_t>(w) % procs.size()].port);
      // The shared counter hands out each index once, so threads write different elements and need
      // no lock. A thread on a slow server simply takes fewer.
      for (int i = next++; i < n; i = next++) {
        const auto r = c.Post("/v1/players", "{}", "application/json");
        if (r && r->status == 201) tokens[static_cast<std::size_t>(i)] = json::parse(r->body).value("token", "");
      }
    });
  for (auto& t : threads) t.join();
  return tokens;
}

std::string score_body(const Ride& ride, const std::string& key) {
  // The recording is spliced in as it stands, so it must be valid JSON; parsing and dumping it for
  // each post would cost the client time. The key is not escaped either: callers build it from
  // letters, digits and dashes.
  return R"({"score": )" + std::to_string(ride.score) + R"(, "key": ")" + key + R"(", "recording": )" + ride.recording +
         "}";
}

const std::string scores_path = std::string("/v1/leaderboards/") + board + "/scores";
// Asks for as little of the board as it can while still getting the "me" entry that post_to_rank()
// waits for.
const std::string my_rank_path = std::string("/v1/leaderboards/") + board + "?limit=1&around=me&neighbours=0";

// 100 posts a second; each poster reads the board until its rank is there.
void post_to_rank(const std::string& binary, const Ride& ride, test::PgCluster& cluster, const fs::path& work,
                  std::vector<ServicesRow>& rows) {
  const std::string url = cluster.database();
  // Limits are off here because a poster reading every 20 ms makes up to 3000 requests a minute
  // with one token, far above the 300 that load_run() works under.
  std::vector<Server> procs = start_servers(binary, 3, url, work / "paced",
                                            {"--verify-threads", std::to_string(verify_threads), "--rate-per-address",
                                             "0", "--rate-per-token", "0", "--threads", "64"});
  const std::string measure = "Post to rank on the board, p99, at 100 posts a second";
  if (procs.empty()) return rows.push_back({measure, "", "the servers did not start", "", "", "-", "**no**"});
  const std::vector<std::string> tokens = sign_up(procs, paced_posts, 16);
  // -1 stands for a post that was refused or never ranked. Each k belongs to one thread, so the
  // elements are written without a lock.
  std::vector<double> latency(paced_posts, -1);
  const auto t0 = Clock::now();
  std::vector<std::thread> threads;
  for (int w = 0; w < pollers; ++w)
    threads.emplace_back([&, w] {
      httplib::Client c = client(procs[static_cast<std::size_t>(w) % 3].port);
      // Thread 3 takes posts 3, 153, 303 and so on, due 1.5 s apart at 100 a second. A thread
      // still waiting for a rank after that sends its next post late, and the delay counts because
      // latency starts at the due time.
      for (int k = w; k < paced_posts; k += pollers) {
        const auto due = t0 + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(k) / paced_rate));
        std::this_thread::sleep_until(due);
        const std::string& token = tokens[static_cast<std::size_t>(k)];
        const auto p = c.Post(scores_path.c_str(), auth(token), score_body(ride, "paced-" + std::to_string(k)),
                              "application/json");
        if (!p || p->status != 202) continue;
        // Gives up 20 s after the post was due, leaving its latency at -1.
        while (std::chrono::duration<double>(Clock::now() - due).count() < 20) {
          const auto r = c.Get(my_rank_path.c_str(), auth(token));
          // Any answer but a readable 200 becomes a value that is no object, so it means another
          // poll and not an error.
          const json b = r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
          if (b.is_object() && b["me"].is_object()) {
            latency[static_cast<std::size_t>(k)] =
                std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    });
  for (auto& t : threads) t.join();
  stop_all(procs);
  std::vector<double> seen;
  for (double l : latency)
    if (l >= 0) seen.push_back(l);
  // One post without a rank is enough to miss the goal: with 999 of 1000 ranked the p99 is set to
  // 1e9, while the figure still shows the percentiles of those that were ranked.
  const double p99 = seen.size() == latency.size() ? quantile(seen, 0.99) : 1e9;
  rows.push_back({measure,
                  "three processes on one PostgreSQL, " + std::to_string(verify_threads) + " verifier threads each; " +
                      std::to_string(paced_posts) + " players post a recorded ride (" + std::to_string(ride.score) +
                      " m) on a schedule, each then reads its rank every 20 ms; from when the post was due",
                  fmt("p50 %.0f ms", quantile(seen, 0.5)) + fmt(", p99 %.0f ms", quantile(seen, 0.99)) +
                      fmt(", max %.0f ms", quantile(seen, 1.0)) +
                      fmt(" (%.0f ranked of ", static_cast<double>(seen.size())) + std::to_string(paced_posts) + ")",
                  "-", fmt("%.2fx", p99 / 1000), "p99 <= 1 s", p99 <= 1000 ? "yes" : "**no**"});
}

// Shared by all connections of the load run, hence the lock in add(). Refusals by the rate limit
// (429) are kept apart from errors, since the run expects them; status 0 stands for no answer.
struct Kind {
  std::mutex m;
  std::vector<double> ms;
  long errors = 0, limited = 0;
  void add(double l, int status) {
    std::lock_guard lock(m);
    ms.push_back(l);
    if (status == 429)
      ++limited;
    else if (status < 200 || status >= 300)
      ++errors;
  }
};

// Reads the counts without taking the lock, so it may be called only after the threads are joined.
std::string kind_figure(const char* name, Kind& k, double s) {
  return std::string(name) + fmt(" %.0f/s", static_cast<double>(k.ms.size()) / s) +
         fmt(" (p50 %.1f ms", quantile(k.ms, 0.5)) + fmt(", p99 %.1f ms", quantile(k.ms, 0.99)) +
         (k.limited ? fmt(", %.0f answered 429", static_cast<double>(k.limited)) : std::string()) + ")";
}

// 10,000 players against three processes: board reads, posts and score looks.
void load_run(const std::string& binary, const Ride& ride, test::PgCluster& cluster, const fs::path& work,
              std::vector<ServicesRow>& rows) {
  const std::string url = cluster.database();
  // Only the limit per address is turned off; the one per token stays at the server's own setting,
  // so 429 answers can occur.
  std::vector<Server> procs =
      start_servers(binary, 3, url, work / "load",
                    {"--verify-threads", std::to_string(verify_threads), "--rate-per-address", "0", "--threads", "48"});
  const std::string measure = "Load run, 10,000 simulated players, three processes";
  if (procs.empty()) return rows.push_back({measure, "", "the servers did not start", "", "", "-", "**no**"});
  auto db = connect(url);
  const auto signup0 = Clock::now();
  const std::vector<std::string> tokens = sign_up(procs, load_players, load_connections);
  const double signup_s = since(signup0);
  long signed_up = std::count_if(tokens.begin(), tokens.end(), [](const std::string& t) { return !t.empty(); });
  Kind posts, reads, looks;
  std::atomic<long> sent{0}, failed_transport{0};
  // Wall time is needed beside the steady clock because the query after the run compares it with
  // checked_at in the database.
  const auto wall0 = std::chrono::system_clock::now();
  const auto t0 = Clock::now();
  std::vector<std::thread> threads;
  for (int w = 0; w < load_connections; ++w)
    threads.emplace_back([&, w] {
      // A fixed seed for each connection makes its sequence of random draws the same from run to
      // run.
      std::mt19937 rng(static_cast<unsigned>(w) + 1);
      httplib::Client c = client(procs[static_cast<std::size_t>(w) % 3].port);
      // Local to the thread, so a connection looks up only scores it posted itself and needs no
      // lock.
      std::vector<std::string> mine;  // this connection's posted score ids, with their tokens
      std::vector<std::string> owners;
      // Together with the connection number it makes each post's key unique, as in "load-3-0" and
      // "load-3-1".
      long n = 0;
      while (since(t0) < load_s && sent++ < load_max_requests) {
        const std::string& token = tokens[rng() % tokens.size()];
        const int dice = static_cast<int>(rng() % 100);
        const auto at = Clock::now();
        // 0 to 14 posts, 15 to 19 looks up a score, the rest read. Until this connection has a
        // score accepted, a draw of 15 to 19 becomes a read.
        Kind* kind = dice < 15 ? &posts : dice < 20 && !mine.empty() ? &looks : &reads;
        const std::size_t look = mine.empty() ? 0 : rng() % mine.size();
        const httplib::Result r = [&] {
          if (kind == &posts)
            return c.Post(scores_path.c_str(), auth(token),
                          score_body(ride, "load-" + std::to_string(w) + "-" + std::to_string(n++)),
                          "application/json");
          // Entry `look` of both lists belongs to the same post, so a score is asked for with the
          // token that posted it. The two lists must grow together.
          if (kind == &looks) return c.Get((scores_path + "/" + mine[look]).c_str(), auth(owners[look]));
          return c.Get(my_rank_path.c_str(), auth(token));
        }();
        if (kind == &posts && r && r->status == 202) {
          mine.push_back(json::parse(r->body).value("id", ""));
          owners.push_back(token);
        }
        if (!r) ++failed_transport;
        kind->add(std::chrono::duration<double, std::milli>(Clock::now() - at).count(), r ? r->status : 0);
      }
    });
  for (auto& t : threads) t.join();
  const double s = since(t0);
  const auto us = [](std::chrono::system_clock::time_point t) {
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
  };
  // Counts scores that left 'pending' since the load began, whatever the outcome, by the
  // microsecond time of their check. Without a connection it is -1.
  const std::int64_t verified =
      db ? count(*db, "SELECT COUNT(*) FROM scores WHERE state <> 'pending' AND checked_at >= " + us(wall0) +
                          " AND checked_at <= " + us(std::chrono::system_clock::now()))
         : -1;
  // Counted before the servers are stopped, so it is what they had still to do when the load
  // ended.
  const std::int64_t backlog = db ? count(*db, "SELECT COUNT(*) FROM scores WHERE state = 'pending'") : -1;
  stop_all(procs);
  const long errors = posts.errors + reads.errors + looks.errors + failed_transport;
  rows.push_back({measure,
                  "three processes on one PostgreSQL, " + std::to_string(verify_threads) +
                      " verifier threads each, rate limits in the database (300 a minute a token; the address limit "
                      "off: every simulated player comes from 127.0.0.1); " +
                      std::to_string(load_connections) + " keep-alive connections pick a random player per request: " +
                      "80% board reads with the player's rank, 15% score posts of a recorded ride, 5% score looks; " +
                      fmt("%.0f s", load_s) + " or " + std::to_string(load_max_requests) + " requests",
                  fmt("%.0f players signed up", static_cast<double>(signed_up)) + fmt(" in %.1f s; ", signup_s) +
                      kind_figure("posts", posts, s) + "; " + kind_figure("reads", reads, s) + "; " +
                      kind_figure("looks", looks, s) +
                      fmt("; verifications %.0f/s", static_cast<double>(verified) / s) +
                      fmt(" (%.0f still pending at the end)", static_cast<double>(backlog)) +
                      fmt("; %.0f errors", static_cast<double>(errors)),
                  "-", "-", "0 errors but 429", errors == 0 && signed_up == load_players ? "yes" : "**no**"});
}

}  // namespace

std::vector<ServicesRow> verify_rows(const std::string& server, const std::string& game, const fs::path& work) {
  std::vector<ServicesRow> rows;
  const fs::path dir = work / "verify";
  fs::create_directories(dir);
  // The ten-minute ride gives the replay and scaling figures; the 30-second one keeps the bodies
  // small in the phases that post over HTTP.
  const Ride ten = record(game, dir, 600), short_ride = record(game, dir, 30);
  if (ten.score < 0 || short_ride.score < 0) {
    // `why` is empty for a ride that was recorded, so joining the two shows only what failed.
    rows.push_back({"Verified scores", "", "no ride recorded: " + ten.why + short_ride.why, "", "", "-", "**no**"});
    return rows;
  }
  const double rate1 = per_core(ten, rows);
  // Declared here so that it outlives the three phases below, which get it by reference and take
  // their databases from it.
  test::PgCluster cluster;
  if (!cluster.ok()) {
    rows.push_back(
        {"Verified scores on PostgreSQL", "", "no PostgreSQL cluster: " + cluster.why(), "", "", "-", "**no**"});
    return rows;
  }
  if (rate1 > 0) scaling(server, ten, rate1, cluster, dir, rows);
  post_to_rank(server, short_ride, cluster, dir, rows);
  load_run(server, short_ride, cluster, dir, rows);
  fs::remove_all(dir);
  return rows;
}

}  // namespace benchlog
