// RateLimiter: a budget of requests a minute for each key (an address, a
// token's hash). This process keeps it in memory (TokenBucketLimiter); several
// processes on one database would share one that lives there.
#pragma once

#include <string>

namespace kcs {

class RateLimiter {
 public:
  struct Decision {
    bool allowed = true;
    int retry_after_s = 0;  // when refused: seconds until the request would pass
  };

  virtual ~RateLimiter() = default;
  // Spends `cost` requests of `key`'s budget, if it has them.
  virtual Decision take(const std::string& key, double cost) = 0;
};

}  // namespace kcs
