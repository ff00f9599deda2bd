/*
 * Measures one server process over loopback and returns the results as table rows. drive() is the
 * load generator behind each phase: it runs a request function on several connections and reduces
 * the latencies to a Load. services_rows() runs the phases in a fixed order, because later ones
 * use what earlier ones left: sign-up fills the tokens, the posts put scores on the board, and the
 * growth phase tops the same board up through the store while the server keeps running. The health
 * check's median serves as the floor the other figures are shown against.
 */
#include "bench/suite/ServicesBench.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "bench/suite/Process.h"
#include "server/Clock.h"
#include "server/StoreOpener.h"

namespace benchlog {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// seed() and the HTTP requests share this id, so filled and posted scores land on the same board.
constexpr const char* board = "KvC7x2Qm9LrT4pWzB1";
constexpr int players = 1000;
// Kept below the 32 threads the server is started with, since a keep-alive connection can hold a
// server thread for as long as it is open.
constexpr int workers = 16;
constexpr double run_s = 5;
constexpr int growth_workers = 4;  // the cost of a read, not the server's saturation
constexpr long max_posts = 5000;   // so the smallest board measured below still has room to be 10k

// The format must take exactly one double, so counts are cast and printed with %.0f. Text beyond
// 255 characters is cut off.
std::string fmt(const char* f, double v) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// `done` includes the failed requests, and so do the rate and the percentiles.
struct Load {
  long done = 0, failed = 0;
  double seconds = 0, per_s = 0, p50_ms = 0, p99_ms = 0;
};

// One request of worker `w`, its n-th: true when it was answered as expected.
using Request = std::function<bool(httplib::Client&, int w, long n)>;

// Keep-alive leaves connection set-up out of all but the first latency, no-delay stops small
// requests from waiting in the kernel, and the 10 s timeout turns a hang into a failed request.
httplib::Client client(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  c.set_read_timeout(10);
  return c;
}

// Sorts the caller's vector in place and takes index q * n, rounded down and held to the last
// element: of 4 values the median is index 2, of 100 the p99 is index 99, the largest.
double quantile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// `connections` connections, each sending its next request as soon as the last is
// answered (rate 0), or on a schedule of `rate` requests a second in all, the
// latency then counted from when the request was due; for `seconds` or until
// `count` requests.
Load drive(int port, const Request& request, double rate, double seconds, long count = 0, int connections = workers) {
  // One slot per connection, sized before the threads start, so each thread writes only its own
  // and no lock is needed.
  std::vector<std::vector<double>> lat(static_cast<std::size_t>(connections));
  std::vector<long> failed(static_cast<std::size_t>(connections), 0);
  const auto t0 = Clock::now();
  const auto end = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int w = 0; w < connections; ++w)
    threads.emplace_back([&, w] {
      httplib::Client c = client(port);
      for (long n = 0;; ++n) {
        // Numbers the requests across all connections without gaps or repeats: with 16
        // connections, worker 3's third request (n = 2) is 35, due 35 ms after t0 at 1000 a
        // second.
        const long k = n * connections + w;
        if (count > 0 && k >= count) break;
        auto due = Clock::now();
        if (rate > 0) {
          due = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k / rate));
          // Returns at once when the due time has passed, so a worker that fell behind sends
          // immediately and the delay counts in the latency.
          std::this_thread::sleep_until(due);
        }
        // Tests the due time, not the present: a late request that was due within the run is still
        // sent, so the run can outlast `seconds`.
        if (due >= end) break;
        const bool ok = request(c, w, n);
        lat[w].push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        if (!ok) ++failed[w];
      }
    });
  for (auto& t : threads) t.join();
  Load out;
  // The real length, overrun included, so per_s is not flattered by requests finished after the
  // planned end.
  out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> all;
  for (int w = 0; w < connections; ++w) {
    all.insert(all.end(), lat[w].begin(), lat[w].end());
    out.failed += failed[w];
  }
  out.done = static_cast<long>(all.size());
  out.per_s = out.done / out.seconds;
  out.p50_ms = quantile(all, 0.50);
  out.p99_ms = quantile(all, 0.99);
  return out;
}

// The server: started on a free port, its port read off its first line.
struct Server {
  Child child;
  int port = 0;
};

// Output is captured because the port is read from it; port 0 lets the system choose a free one.
// The two rate options at 0 keep limits from refusing the load. `port` stays 0 when no listening
// line came within 10 s.
Server start_server(const std::string& binary, const fs::path& data) {
  Server s;
  s.child = start({binary, "--listen", "127.0.0.1:0", "--data-dir", data.string(), "--quiet", "--threads", "32",
                   "--rate-per-address", "0", "--rate-per-token", "0"},
                  {}, "", true);
  s.port = wait_listening_port(s.child, 10);
  return s;
}

std::string latency(const Load& l) {
  return fmt("p50 %.2f ms", l.p50_ms) + fmt(", p99 %.2f ms", l.p99_ms) +
         (l.failed ? fmt(", %.0f failed", static_cast<double>(l.failed)) : std::string());
}

// Board sizes are filled straight through the store (a million posts over
// HTTP would take the run's whole budget): counted scores of players who
// post four times on average, distances drawn as rides end.
bool seed(const fs::path& data, long from, long to, std::string& error) {
  kcs::Clock clock;
  auto store = kcs::StoreOpener::open("", data, 1, clock, error);
  if (!store) return false;
  // Seeding from `from` makes each fill repeatable, yet different from the fill before it.
  std::mt19937_64 rng(static_cast<unsigned long>(from) + 11);
  std::exponential_distribution<double> distance(1.0 / 2000);
  const std::int64_t now = clock.now_us();
  std::vector<kcs::SeedScore> batch;
  for (long i = from; i < to; ++i) {
    // Draws from to / 4 ids, which gives the average of four: filling up to 5000 spreads the
    // scores over 1250 players.
    const std::string id = "p_seed" + std::to_string(rng() % static_cast<unsigned long>(std::max(1L, to / 4)));
    // Distances average 2000 and are capped at 50000; posting times fall within the last 1000
    // seconds.
    batch.push_back({id, "Rider", std::min<std::int64_t>(50000, static_cast<std::int64_t>(distance(rng))),
                     now - static_cast<std::int64_t>(rng() % 1'000'000'000)});
    // Writes in lots of 50000 and once more at the end: 90000 scores go in as 50000 and 40000.
    if (batch.size() == 50000 || i + 1 == to) {
      if (store->seed_scores(board, batch) != kcs::StoreStatus::ok) return error = "seeding failed", false;
      batch.clear();
    }
  }
  return true;
}

}  // namespace

std::vector<ServicesRow> services_rows(const std::string& binary, const fs::path& work) {
  std::vector<ServicesRow> rows;
  const fs::path data = work / "services";
  fs::remove_all(data);
  Server server = start_server(binary, data);
  const std::string base = "one kovan-services process, SQLite (WAL, synchronous=FULL), loopback, ";
  const std::string config = base + std::to_string(workers) + " keep-alive connections";
  if (server.port == 0) {
    rows.push_back({"Services", config, "the server did not start", "", "", "-", "**no**"});
    return rows;
  }
  std::vector<std::string> tokens(players);
  // The index n * workers + w is drive()'s own request number, so each of the 1000 sign-ups fills
  // a different token. This holds only while the call uses the default connection count.
  drive(
      server.port,
      [&](httplib::Client& c, int w, long n) {
        const auto r = c.Post("/v1/players", "{}", "application/json");
        if (!r || r->status != 201) return false;
        tokens[static_cast<std::size_t>(n * workers + w)] =
            nlohmann::json::parse(r->body, nullptr, false).value("token", "");
        return true;
      },
      0, 600, players);
  const auto auth = [&](long k) {
    return httplib::Headers{{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(k % players)]}};
  };
  const Load health = drive(
      server.port,
      [](httplib::Client& c, int, long) {
        const auto r = c.Get("/v1/health");
        return r && r->status == 200;
      },
      0, 2);
  const std::string floor = fmt("%.2f ms p50 (GET /v1/health: HTTP and one SELECT 1)", health.p50_ms);
  // Gives each post a key of its own, and later tells the growth phase how many scores were
  // posted.
  std::atomic<long> key{0};
  std::mt19937 rng(5);
  const Load posts = drive(
      server.port,
      [&](httplib::Client& c, int w, long n) {
        const long k = key++;
        // 7919 and 20000 share no factor, so scores scatter without repeating over the first 20000
        // posts: 0, 7919, 15838, 3757.
        const nlohmann::json body = {{"score", (k * 7919) % 20000}, {"key", "bench-" + std::to_string(k)}};
        const auto r = c.Post(("/v1/leaderboards/" + std::string(board) + "/scores").c_str(), auth(n * workers + w),
                              body.dump(), "application/json");
        return r && r->status == 202;
      },
      0, run_s, max_posts);
  rows.push_back(
      {"Score posts a second, 1,000 players", config + "; each post one fsync'd transaction",
       fmt("%.0f posts/s, ", posts.per_s) + latency(posts) + fmt(" (%.0f posts)", static_cast<double>(posts.done)),
       floor, "-", "-", "-"});
  const std::string read_path = "/v1/leaderboards/" + std::string(board) + "?limit=10&around=me";
  const Request read = [&](httplib::Client& c, int w, long n) {
    const auto r = c.Get(read_path.c_str(), auth(n * workers + w + 7));
    return r && r->status == 200;
  };
  const Load reads = drive(server.port, read, 0, run_s);
  rows.push_back({"Board reads a second, 1,000 players", config + "; top 10 and the reader's rank and neighbours",
                  fmt("%.0f reads/s, ", reads.per_s) + latency(reads), floor, "-", "-", "-"});
  const Load paced = drive(server.port, read, 1000, run_s);
  // The rate is tested as well as the p99, so a run that fell more than 5% short of the schedule
  // does not pass.
  const bool paced_ok = paced.p99_ms <= 20 && paced.per_s >= 950 && paced.failed == 0;
  rows.push_back({"Board reads at 1,000 a second", config + "; latency from when each read was due",
                  fmt("%.0f reads/s, ", paced.per_s) + latency(paced), floor, "-", "p99 <= 20 ms",
                  paced_ok ? "yes" : "**no**"});
  std::vector<std::pair<long, Load>> sizes;
  long have = 0;
  for (const long n : {10'000L, 100'000L, 1'000'000L}) {
    std::string error;
    // Fills only the difference to the next size. With 5000 posts made, the calls cover 0 to 5000,
    // 5000 to 95000 and 95000 to 995000, and the board totals 10k, 100k and 1M.
    if (!seed(data, have, n - static_cast<long>(key.load()), error)) {
      rows.push_back({"Board read as the board grows", config, "seeding failed: " + error, "", "", "-", "**no**"});
      break;
    }
    have = n - key.load();
    sizes.push_back({n, drive(server.port, read, 0, 3, 0, growth_workers)});
  }
  stop(server.child);
  fs::remove_all(data);
  // With fewer than three sizes the row saying why is already in place, and no ratio is formed.
  if (sizes.size() == 3) {
    const double first = sizes.front().second.p50_ms;
    double worst = 0;
    std::string figure;
    for (const auto& [n, l] : sizes) {
      // The first size compares with itself, so the ratio starts at 1: medians of 0.4, 0.5 and 0.6
      // ms give 1.50x, within the goal.
      worst = std::max(worst, l.p50_ms / first);
      figure += (figure.empty() ? "" : "; ") + fmt("%.0fk scores: ", n / 1000.0) + fmt("p50 %.3f ms", l.p50_ms) +
                fmt(" (p99 %.2f ms", l.p99_ms) + fmt(", %.0f reads/s)", l.per_s);
    }
    rows.push_back({"Board read as the board grows",
                    base + std::to_string(growth_workers) + " connections" +
                        "; the same read; scores beyond the posts filled through the store, about four a player",
                    figure, "the 10k board's p50", fmt("%.2fx", worst), "flat within 2x",
                    worst <= 2 ? "yes" : "**no**"});
  }
  return rows;
}

}  // namespace benchlog
