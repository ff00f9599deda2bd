// Clock: the server's time in microseconds since 1970 (UTC), with an offset
// that tests move forward to see codes expire and weeks turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kcs {

class Clock {
 public:
  std::int64_t now_us() const;
  // Moves this clock's time by `us` (tests only).
  void advance(std::int64_t us) { offset_us_ += us; }

  // "2026-11-02T09:14:03.512Z".
  static std::string iso(std::int64_t us);
  // The start of the week holding `us`: Monday 00:00 UTC.
  static std::int64_t week_start(std::int64_t us);

  static constexpr std::int64_t second_us = 1'000'000;

 private:
  std::atomic<std::int64_t> offset_us_{0};
};

}  // namespace kcs
