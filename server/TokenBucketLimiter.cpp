/*
 * Keeps a token count and a timestamp per key and works out refills from elapsed time when a key
 * is next used, without a timer. The mutex covers the whole table.
 */
#include "server/TokenBucketLimiter.h"

#include <algorithm>
#include <cmath>

namespace kcs {

namespace {
constexpr std::size_t max_keys = 100'000;
}

// At 60 a minute a bucket gains 1 token a second and holds 10; at 3 a minute it still holds 1.
TokenBucketLimiter::TokenBucketLimiter(double per_minute)
    : per_second_(per_minute / 60.0), capacity_(std::max(1.0, per_minute / 6.0)) {}

double TokenBucketLimiter::refill(Bucket& b, Time now) const {
  const double seconds = std::chrono::duration<double>(now - b.at).count();
  b.tokens = std::min(capacity_, b.tokens + seconds * per_second_);
  b.at = now;
  return b.tokens;
}

void TokenBucketLimiter::forget_full(Time now) {
  for (auto it = buckets_.begin(); it != buckets_.end();)
    it = refill(it->second, now) >= capacity_ ? buckets_.erase(it) : std::next(it);
}

RateLimiter::Decision TokenBucketLimiter::take(const std::string& key, double cost) {
  if (per_second_ <= 0) return {};
  const Time now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  // A full bucket equals a newly made one, so dropping it changes no decision.
  if (buckets_.size() >= max_keys) forget_full(now);
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{capacity_, now});
  Bucket& b = it->second;
  if (!fresh) refill(b, now);
  // Without this cap, a cost above the capacity could never be met.
  cost = std::min(cost, capacity_);
  if (b.tokens >= cost) {
    b.tokens -= cost;
    return {};
  }
  return {false, std::max(1, static_cast<int>(std::ceil((cost - b.tokens) / per_second_)))};
}

}  // namespace kcs
