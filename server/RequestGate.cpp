/*
 * Hooks into the server around its routes: `before` stamps the start time, sets the CORS headers,
 * answers preflights and charges the address, `after` fills in a missing cache header, and `log`
 * writes the line. Returning Handled from `before` keeps the request from reaching a route. The
 * start time is thread-local, so `before` and `log` must run on the same thread for a request. The
 * callbacks capture `this`, so the gate must outlive the server's use of them.
 */
#include "server/RequestGate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "server/Reply.h"
#include "server/Requests.h"

namespace kcs {

namespace {
// When this worker thread began its current request.
thread_local std::chrono::steady_clock::time_point started;
}  // namespace

void RequestGate::install(httplib::Server& http) {
  http.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return before(req, res); });
  http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { after(req, res); });
  http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { log(req, res); });
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A route that wrote its own error keeps it; only an empty answer, such as the 404 for an
    // unknown path, gets the standard text.
    if (res.body.empty()) Reply::error(res, res.status, Reply::text_of(res.status));
    return httplib::Server::HandlerResponse::Handled;
  }));
  http.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    api_.log.line("error: a request ended in an exception");
    Reply::error(res, 500, "internal error");
  });
}

bool RequestGate::allowed(const std::string& origin) const {
  // A request without an Origin header gives an empty string here, which must not match even if
  // the list held an empty entry.
  return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

httplib::Server::HandlerResponse RequestGate::before(const httplib::Request& req, httplib::Response& res) {
  using R = httplib::Server::HandlerResponse;
  started = std::chrono::steady_clock::now();
  res.set_header("X-Content-Type-Options", "nosniff");
  const std::string origin = req.get_header_value("Origin");
  if (allowed(origin)) {
    // The header can name only one origin, so the caller's own is echoed, and Vary tells caches
    // that the answer depends on it.
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Expose-Headers", "ETag, Retry-After");
    res.set_header("Vary", "Origin");
  }
  // Answered ahead of the rate limit, so a preflight spends none of the address's budget.
  if (req.method == "OPTIONS") {
    if (!allowed(origin)) return Reply::error(res, 403, "origin not allowed"), R::Handled;
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, If-Match");
    res.set_header("Access-Control-Max-Age", "600");
    return R::Handled;
  }
  // Health checks are not charged, so frequent polling cannot turn into a 429.
  if (req.path == "/v1/health") return R::Unhandled;
  const auto d = api_.per_address.take(req.remote_addr, 1);
  if (d.allowed) return R::Unhandled;
  Requests::too_many(res, d.retry_after_s);
  // The body is left unread: the connection cannot carry another request.
  if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) res.set_header("Connection", "close");
  return R::Handled;
}

void RequestGate::after(const httplib::Request&, httplib::Response& res) {
  // httplib's set_header adds a header and does not replace one, so setting it unconditionally
  // would send it twice after Reply::json.
  if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-store");
}

std::string RequestGate::loggable_path(const std::string& path) {
  const std::string link = "/v1/link/";
  // "/v1/link/AB12" is logged as "/v1/link/{code}"; other paths are cut to 200 characters to bound
  // the line.
  std::string out = path.starts_with(link) && path.size() > link.size() ? link + "{code}" : path.substr(0, 200);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';  // one request, one line
  return out;
}

void RequestGate::log(const httplib::Request& req, const httplib::Response& res) {
  if (quiet_ && res.status < 500) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f ms", ms);
  api_.log.line(req.method + " " + loggable_path(req.path) + " " + std::to_string(res.status) + " " + took + " " +
                req.remote_addr);
}

}  // namespace kcs
