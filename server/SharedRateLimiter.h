// SharedRateLimiter: the rate limit kept in the database (Store::spend_rate),
// so that every server process on one PostgreSQL database spends the same
// budgets: the same buckets as TokenBucketLimiter (`per_minute` / 6 requests
// saved up, at least one, refilled at `per_minute` a minute). A limit of 0
// lets everything through; when the database does not answer, the request
// passes (the store it needs fails it anyway).
#pragma once

#include <string>

#include "server/RateLimiter.h"
#include "server/Store.h"

namespace kcs {

class SharedRateLimiter : public RateLimiter {
 public:
  // `kind` keeps the buckets of addresses and of tokens apart ("a", "t").
  SharedRateLimiter(Store& store, std::string kind, double per_minute);
  Decision take(const std::string& key, double cost) override;

 private:
  Store& store_;
  std::string kind_;
  double per_minute_, capacity_;
};

}  // namespace kcs
