/*
 * Turns a rate check into one bucket spend in the store, which keeps the tokens.
 */
#include "server/SharedRateLimiter.h"

#include <algorithm>

namespace kcs {

SharedRateLimiter::SharedRateLimiter(Store& store, std::string kind, double per_minute)
    : store_(store), kind_(std::move(kind)), per_minute_(per_minute), capacity_(std::max(1.0, per_minute / 6.0)) {}

RateLimiter::Decision SharedRateLimiter::take(const std::string& key, double cost) {
  if (per_minute_ <= 0) return {};
  RateSpend spend;
  // The cost is cut to the capacity, since even a full bucket could never pay more.
  if (store_.spend_rate(kind_ + ":" + key, per_minute_, capacity_, std::min(cost, capacity_), spend) != StoreStatus::ok)
    return {};
  return {spend.allowed, spend.retry_after_s};
}

}  // namespace kcs
