// RequestGate: what every request passes before and after its route: the
// address's rate limit (429 with Retry-After), CORS for the configured origins
// only (preflights answered here), headers common to every answer, and one
// log line per request that names no token and no link code.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "server/ApiContext.h"

namespace kcs {

class RequestGate {
 public:
  RequestGate(ApiContext& api, std::vector<std::string> allowed_origins, bool quiet)
      : api_(api), origins_(std::move(allowed_origins)), quiet_(quiet) {}

  void install(httplib::Server& http);
  // The path as a log line may show it: link codes replaced.
  static std::string loggable_path(const std::string& path);

 private:
  httplib::Server::HandlerResponse before(const httplib::Request& req, httplib::Response& res);
  void after(const httplib::Request& req, httplib::Response& res);
  void log(const httplib::Request& req, const httplib::Response& res);
  bool allowed(const std::string& origin) const;

  ApiContext& api_;
  std::vector<std::string> origins_;
  bool quiet_;
};

}  // namespace kcs
