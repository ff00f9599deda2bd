// ServiceServer: kovan-services' HTTP or HTTPS server: the API's routes, the
// request gate, the --web folder, and the bounds on every request (body size,
// read and write time, keep-alive, threads).
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "server/ApiContext.h"
#include "server/Options.h"
#include "server/RateLimiter.h"
#include "server/RequestGate.h"
#include "server/StaticFiles.h"

namespace kcs {

class ServiceServer {
 public:
  // `verifier` is woken by each score posted here (none: this process verifies nothing).
  ServiceServer(const Options& options, Store& store, const Catalog& catalog, const Clock& clock, ServerLog& log,
                ScoreVerifier* verifier = nullptr);

  // False with `error` when the certificate or key did not load.
  bool ready(std::string& error) const;
  // Binds the listening socket; the port it got, or -1 (in use, no such address).
  int bind();
  // Serves until stop(); false when it could not.
  bool run();
  void stop();
  bool running() const { return http_->is_running(); }
  const char* scheme() const { return tls_ ? "https" : "http"; }

 private:
  void configure();
  void mount();

  const Options& options_;
  bool tls_;
  std::unique_ptr<httplib::Server> http_;
  // In the database when processes share it, else in this process.
  std::unique_ptr<RateLimiter> per_address_, per_token_;
  ApiContext api_;
  RequestGate gate_;
  std::unique_ptr<StaticFiles> files_;
};

}  // namespace kcs
