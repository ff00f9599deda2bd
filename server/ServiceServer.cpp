/*
 * Builds the HTTP or HTTPS server, sets its limits, registers the routes and runs it. The
 * constructor does the wiring; the caller then checks ready(), calls bind() and after it run(),
 * which blocks until stop() is called from elsewhere. Handlers set here point into this object, so
 * it must stay alive while serving.
 */
#include "server/ServiceServer.h"

#include "server/AchievementRoutes.h"
#include "server/LeaderboardRoutes.h"
#include "server/LinkRoutes.h"
#include "server/PlayerRoutes.h"
#include "server/Reply.h"
#include "server/SaveRoutes.h"
#include "server/SharedRateLimiter.h"
#include "server/TokenBucketLimiter.h"

namespace kcs {

namespace {
constexpr time_t read_timeout_s = 5, write_timeout_s = 5, keep_alive_s = 5;
constexpr std::size_t keep_alive_requests = 1000;

// kind keeps the two budgets apart in the shared table; the in-process limiters are separate
// objects and need no such mark.
std::unique_ptr<RateLimiter> make_limiter(Store& store, const char* kind, double per_minute) {
  if (store.shares_rate_limits()) return std::make_unique<SharedRateLimiter>(store, kind, per_minute);
  return std::make_unique<TokenBucketLimiter>(per_minute);
}

std::unique_ptr<httplib::Server> make_server(const Options& o) {
  if (o.cert.empty()) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(o.cert.c_str(), o.key.c_str());
}
}  // namespace

// Members are built in the order of their declaration: the limiters before api_, which is given
// both, and api_ before gate_. options is kept by reference and must outlive the server.
ServiceServer::ServiceServer(const Options& options, Store& store, const Catalog& catalog, const Clock& clock,
                             ServerLog& log, ScoreVerifier* verifier)
    : options_(options),
      tls_(!options.cert.empty()),
      http_(make_server(options)),
      per_address_(make_limiter(store, "a", options.rate_per_address)),
      per_token_(make_limiter(store, "t", options.rate_per_token)),
      api_{store, catalog, clock, *per_address_, *per_token_, log, verifier},
      gate_(api_, options.allow_origins, options.quiet) {
  // Made before mount(), whose last handler copies the pointer; without a web folder it stays null
  // and that handler answers 404.
  if (!options.web.empty()) files_ = std::make_unique<StaticFiles>(options.web);
  configure();
  mount();
}

bool ServiceServer::ready(std::string& error) const {
  if (http_->is_valid()) return true;
  error = "cannot load the certificate " + options_.cert + " and key " + options_.key;
  return false;
}

void ServiceServer::configure() {
  const int threads = options_.threads;
  // httplib takes ownership of the queue and deletes it.
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(LeaderboardRoutes::post_limit + 4096);
  http_->set_read_timeout(read_timeout_s, 0);
  http_->set_write_timeout(write_timeout_s, 0);
  http_->set_keep_alive_timeout(keep_alive_s);
  http_->set_keep_alive_max_count(keep_alive_requests);
  http_->set_tcp_nodelay(true);
  gate_.install(*http_);
}

void ServiceServer::mount() {
  ApiContext& api = api_;
  http_->Get("/v1/health", [&api](const httplib::Request&, httplib::Response& res) {
    const bool ok = api.store.healthy();
    Reply::json(res, ok ? 200 : 503, {{"ok", ok}, {"version", KCS_VERSION}, {"database", api.store.kind()}});
  });
  PlayerRoutes::mount(*http_, api_);
  AchievementRoutes::mount(*http_, api_);
  LeaderboardRoutes::mount(*http_, api_);
  SaveRoutes::mount(*http_, api_);
  LinkRoutes::mount(*http_, api_);
  const StaticFiles* files = files_.get();
  // Registered last because httplib tries patterns in order and this one matches any path. An
  // unknown /v1/ path gets a 404, not a file lookup.
  http_->Get("/(.*)", [files](const httplib::Request& req, httplib::Response& res) {
    if (!files || req.path.starts_with("/v1/")) return Reply::error(res, 404, "not found");
    files->serve(req, res);
  });
}

int ServiceServer::bind() {
  // With port 0 the system picks a free port, and that number is returned.
  if (options_.port == 0) return http_->bind_to_any_port(options_.host);
  return http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

bool ServiceServer::run() { return http_->listen_after_bind(); }

void ServiceServer::stop() { http_->stop(); }

}  // namespace kcs
