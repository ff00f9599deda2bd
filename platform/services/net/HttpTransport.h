// HttpTransport: how the online client's requests reach the server and their
// answers come back: never on the caller's frame. A request is handed over
// and the call returns at once; its answer (or the failure to get one) is
// posted to the engine's main queue, so `done` runs on the main loop at the
// start of a later frame. Requests go out one at a time, in the order given.
// Natively, libcurl on the client's own worker thread (CurlTransport); in the
// page, the browser's fetch (FetchTransport).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class MainQueue;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT or PATCH
  std::string path;            // "/v1/..." with its query
  std::string body;            // JSON, or empty
  std::string token;           // the bearer token, or empty (never logged)
  std::string if_match;        // the If-Match revision, or empty
};

struct HttpAnswer {
  // The HTTP status, or 0 when no answer came (no server, refused, timed out).
  int status = 0;
  std::string body;
  // Why no answer came (status 0), for the log; never holds the request's token.
  std::string failure;
  // The seconds of a 429's Retry-After, 0 without one.
  int retry_after = 0;
  bool reached() const { return status != 0; }
};

class HttpTransport {
 public:
  using Done = std::function<void(HttpAnswer)>;
  virtual ~HttpTransport() = default;
  // Hands a request over; `done` runs later on the main loop (never inside this call).
  virtual void send(HttpRequest request, Done done) = 0;
  // Requests handed over whose answers have not been posted yet.
  virtual std::size_t in_flight() const = 0;
  // Stops: requests not yet answered are dropped, their `done` never runs.
  virtual void stop() = 0;
};

// The transport of this build for the server at `base_url` ("http://host:port").
std::unique_ptr<HttpTransport> make_http_transport(std::string base_url, MainQueue& queue);

}  // namespace eng
