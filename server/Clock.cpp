/*
 * Reads the time, formats it as UTC text and finds week starts, all in microseconds since 1970.
 * Only now_us applies the offset; iso and week_start depend on their argument alone.
 */
#include "server/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kcs {

namespace {
constexpr std::int64_t day_us = 86'400 * Clock::second_us;
constexpr std::int64_t week_us = 7 * day_us;
// 1970-01-01 was a Thursday: Mondays start three days before each epoch week.
constexpr std::int64_t monday_shift_us = 3 * day_us;

// Division truncates toward zero, so a negative remainder takes one more off: floor_div(-1,
// 1000000) is -1, not 0. b must be positive.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }
}  // namespace

std::int64_t Clock::now_us() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() + offset_us_.load();
}

std::string Clock::iso(std::int64_t us) {
  const std::int64_t secs = floor_div(us, second_us);
  // Floored seconds keep this within 0 to 999 before 1970 too: us = -1 gives secs -1 and ms 999.
  const auto ms = static_cast<int>((us - secs * second_us) / 1000);
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

std::int64_t Clock::week_start(std::int64_t us) {
  // For us = 0, a Thursday, the shifted value is 3 days, which floors to week 0; shifting back
  // gives Monday 1969-12-29.
  return floor_div(us + monday_shift_us, week_us) * week_us - monday_shift_us;
}

}  // namespace kcs
