// CurlTransport: HttpTransport with libcurl on a worker thread of its own (the
// online client's provider thread). Each request is bounded in time (a few
// seconds to connect, a few more for the whole exchange), so a server that
// hangs costs the queue seconds, never a frame.
//
// The program is not linked to libcurl: linked, it brought some thirty
// libraries (TLS, Kerberos, LDAP, SSH, ...) into every start, some 6 MB of
// memory and milliseconds of linking in a game that plays offline. The worker
// loads it when a transport first starts, that is when the game talks to a
// server, and keeps it loaded. Where it cannot be loaded every request is
// answered as by a server that cannot be reached (status 0, the reason in
// `failure`), so the game plays offline as it does with the server away.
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

  // libcurl's soname, the same for the whole of its version 7 and 8.
  static constexpr const char* library = "libcurl.so.4";

  // `library_file` is the library loaded (another name only in tests).
  CurlTransport(std::string base_url, MainQueue& queue, std::string library_file = library);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void send(HttpRequest request, Done done) override;
  std::size_t in_flight() const override;
  void stop() override;

 private:
  void run();

  std::string base_url_;
  std::string library_file_;
  MainQueue& queue_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<HttpRequest, Done>> work_;
  std::size_t in_flight_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace eng
