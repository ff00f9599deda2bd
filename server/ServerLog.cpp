/*
 * Writes timestamped lines to standard error, each built before the lock and flushed under it.
 */
#include "server/ServerLog.h"

#include <cstdio>

#include "server/Clock.h"

namespace kcs {

void ServerLog::line(const std::string& text) {
  const std::string out = Clock::iso(Clock().now_us()) + " " + text + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace kcs
