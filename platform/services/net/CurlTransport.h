// CurlTransport: HttpTransport with libcurl on a worker thread of its own (the
// online client's provider thread). Each request is bounded in time (a few
// seconds to connect, a few more for the whole exchange), so a server that
// hangs costs the queue seconds, never a frame.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/services/net/HttpTransport.h"

namespace eng {

class CurlTransport : public HttpTransport {
 public:
  static constexpr long connect_timeout_ms = 3000;
  static constexpr long total_timeout_ms = 10000;
  static constexpr std::size_t max_answer_size = 4 << 20;

  CurlTransport(std::string base_url, MainQueue& queue);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void send(HttpRequest request, Done done) override;
  std::size_t in_flight() const override;
  void stop() override;

 private:
  void run();
  HttpAnswer exchange(void* curl, const HttpRequest& request) const;

  std::string base_url_;
  MainQueue& queue_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<HttpRequest, Done>> work_;
  std::size_t in_flight_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace eng
