// ServerHarness: kovan-services in the test's own process, on a free loopback
// port, over a fresh SQLite file or a fresh database of a throwaway PostgreSQL
// cluster, with a clock the test moves; and a small JSON client for it.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "server/Catalog.h"
#include "server/Clock.h"
#include "server/Options.h"
#include "server/ServerLog.h"
#include "server/ServiceServer.h"
#include "server/StoreOpener.h"
#include "tests/server/PgCluster.h"

namespace test {

// One answer: its status, headers and JSON body (null when it had none or it did not parse).
struct Answer {
  int status = 0;
  nlohmann::json body;
  httplib::Headers headers;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class ApiClient {
 public:
  ApiClient(const std::string& host, int port) : http_(host, port) {
    http_.set_connection_timeout(5);
    http_.set_read_timeout(10);
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);  // headers and body leave at once, without waiting on a delayed ACK
  }

  Answer get(const std::string& path, const std::string& token = "", httplib::Headers extra = {}) {
    return answer(http_.Get(path.c_str(), with(token, extra)));
  }
  Answer post(const std::string& path, const std::string& body, const std::string& token = "",
              httplib::Headers extra = {}) {
    return answer(http_.Post(path.c_str(), with(token, extra), body, "application/json"));
  }
  Answer post(const std::string& path, const nlohmann::json& body, const std::string& token = "") {
    return post(path, body.dump(), token);
  }
  Answer patch(const std::string& path, const nlohmann::json& body, const std::string& token) {
    return answer(http_.Patch(path.c_str(), with(token, {}), body.dump(), "application/json"));
  }
  Answer put(const std::string& path, const std::string& body, const std::string& token, httplib::Headers extra = {}) {
    return answer(http_.Put(path.c_str(), with(token, extra), body, "application/json"));
  }
  Answer send(const std::string& method, const std::string& path, const std::string& body, const std::string& token) {
    if (method == "GET") return get(path, token);
    if (method == "PATCH") return answer(http_.Patch(path.c_str(), with(token, {}), body, "application/json"));
    if (method == "PUT") return put(path, body, token, {{"If-Match", "0"}});
    return post(path, body, token);
  }
  // A new player's token (and id).
  std::string sign_up(std::string* id = nullptr) {
    const Answer a = post("/v1/players", std::string("{}"));
    if (id && a.body.is_object()) *id = a.body.value("id", "");
    return a.body.is_object() ? a.body.value("token", "") : "";
  }

 private:
  static httplib::Headers with(const std::string& token, httplib::Headers h) {
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return h;
  }
  static Answer answer(const httplib::Result& r) {
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.headers = r->headers;
    a.body = nlohmann::json::parse(r->body, nullptr, false);
    if (a.body.is_discarded()) a.body = nullptr;
    return a;
  }
  httplib::Client http_;
};

enum class Backend { sqlite, postgresql };

inline std::string backend_name(Backend b) { return b == Backend::sqlite ? "SQLite" : "PostgreSQL"; }

// The game's ids, as the server reads them.
inline const char* board_id() { return "KvC7x2Qm9LrT4pWzB1"; }
inline const char* fighter_id() { return "KvC7x2Qm9LrT4pWzA3"; }

class ServerHarness {
 public:
  // Starts a server; check ok() (and why()).
  explicit ServerHarness(Backend backend, kcs::Options options = quiet_options()) : options_(std::move(options)) {
    char tmpl[] = "/tmp/kcs-test-XXXXXX";
    if (::mkdtemp(tmpl)) dir_ = tmpl;
    options_.host = "127.0.0.1";
    options_.port = 0;
    options_.data_dir = dir_ + "/data";
    if (backend == Backend::postgresql && !open_cluster()) return;
    std::string error;
    if (!catalog_.load(KCS_TEST_CATALOG, error)) {
      why_ = error;
      return;
    }
    store_ = kcs::StoreOpener::open(options_.database, options_.data_dir, 8, clock_, error);
    if (!store_) {
      why_ = error;
      return;
    }
    server_ = std::make_unique<kcs::ServiceServer>(options_, *store_, catalog_, clock_, log_);
    if (!server_->ready(error)) {
      why_ = error;
      return;
    }
    port_ = server_->bind();
    if (port_ <= 0) {
      why_ = "cannot bind";
      return;
    }
    thread_ = std::thread([this] { server_->run(); });
    for (int i = 0; i < 500 && !server_->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~ServerHarness() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
    server_.reset();
    store_.reset();
    cluster_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ServerHarness(const ServerHarness&) = delete;
  ServerHarness& operator=(const ServerHarness&) = delete;

  static kcs::Options quiet_options() {
    kcs::Options o;
    o.quiet = true;
    o.rate_per_address = 0;
    o.rate_per_token = 0;
    return o;
  }

  // Counts every pending score as verified through the store's own claim and
  // finish, as a verifier does but without replaying rides (these tests are
  // about the boards, RideVerifyTest about the replays). How many it counted.
  int count_pending() {
    int counted = 0;
    std::vector<kcs::ClaimedScore> claimed;
    while (store_->claim_scores(60 * kcs::Clock::second_us, 100, claimed) == kcs::StoreStatus::ok && !claimed.empty())
      for (const auto& c : claimed) {
        bool finished = false;
        if (store_->finish_score(c, true, "counted by the test", finished) == kcs::StoreStatus::ok && finished)
          ++counted;
      }
    return counted;
  }

  bool ok() const { return port_ > 0; }
  // Why the server did not start; "skip: ..." when a test should be skipped instead.
  const std::string& why() const { return why_; }
  int port() const { return port_; }
  ApiClient client() const { return ApiClient("127.0.0.1", port_); }
  kcs::Store& store() { return *store_; }
  kcs::Clock& clock() { return clock_; }
  const std::string& folder() const { return dir_; }

 private:
  bool open_cluster() {
    cluster_ = std::make_unique<PgCluster>();
    if (!cluster_->ok()) {
      why_ = (PgCluster::bin_dir().empty() ? "skip: " : "") + cluster_->why();
      return false;
    }
    options_.database = cluster_->database();
    if (options_.database.empty()) why_ = "cannot make a database in the cluster";
    return !options_.database.empty();
  }

  kcs::Options options_;
  std::string dir_, why_;
  std::unique_ptr<PgCluster> cluster_;
  kcs::Catalog catalog_;
  kcs::Clock clock_;
  kcs::ServerLog log_;
  std::unique_ptr<kcs::Store> store_;
  std::unique_ptr<kcs::ServiceServer> server_;
  std::thread thread_;
  int port_ = -1;
};

// Starts `h` or skips/fails the test (a macro: GTEST_SKIP returns from the test).
#define KCS_START(h)                                                    \
  do {                                                                  \
    if (!(h).ok()) {                                                    \
      if ((h).why().rfind("skip: ", 0) == 0) GTEST_SKIP() << (h).why(); \
      FAIL() << "the server did not start: " << (h).why();              \
    }                                                                   \
  } while (0)

}  // namespace test
