// ServerLog: the server's log lines on standard error, one whole line at a
// time from any thread, each with its UTC time. Callers never pass a token,
// a link code, SQL text or a database's own message.
#pragma once

#include <mutex>
#include <string>

namespace kcs {

class ServerLog {
 public:
  void line(const std::string& text);

 private:
  std::mutex mutex_;
};

}  // namespace kcs
