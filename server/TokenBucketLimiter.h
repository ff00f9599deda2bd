// TokenBucketLimiter: the rate limit in this process's memory: each key has a
// bucket of `per_minute` / 6 requests (ten seconds' worth, at least one) that
// refills at `per_minute` a minute. A limit of 0 lets everything through. Full
// buckets are forgotten when the table grows large, so memory stays bounded.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/RateLimiter.h"

namespace kcs {

class TokenBucketLimiter : public RateLimiter {
 public:
  explicit TokenBucketLimiter(double per_minute);
  Decision take(const std::string& key, double cost) override;

 private:
  using Time = std::chrono::steady_clock::time_point;
  struct Bucket {
    double tokens;
    Time at;
  };
  double refill(Bucket& b, Time now) const;
  void forget_full(Time now);

  double per_second_, capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace kcs
