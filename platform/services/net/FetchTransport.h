// FetchTransport: HttpTransport in the page, with the browser's fetch
// (emscripten's Fetch API). Requests are started on the main thread and the
// browser calls back there between frames; each answer is posted to the main
// queue like the native transport's, so the game sees them the same way.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "platform/services/net/HttpTransport.h"

namespace eng {

class FetchTransport : public HttpTransport {
 public:
  static constexpr unsigned total_timeout_ms = 10000;

  FetchTransport(std::string base_url, MainQueue& queue);
  ~FetchTransport() override;
  FetchTransport(const FetchTransport&) = delete;
  FetchTransport& operator=(const FetchTransport&) = delete;

  void send(HttpRequest request, Done done) override;
  std::size_t in_flight() const override { return work_.size(); }
  void stop() override;

  // The browser's callbacks (the fetch's user data is this transport).
  void finished(int status, std::string body, std::string failure);

 private:
  void start_next();

  std::string base_url_;
  MainQueue& queue_;
  std::deque<std::pair<HttpRequest, Done>> work_;  // the front one is on its way
  bool running_ = false, stopped_ = false;
  void* fetch_ = nullptr;  // the emscripten_fetch_t on its way
};

}  // namespace eng
