// ApiContext: what every route reaches: the store, the game's ids, the clock,
// the rate limits, the log and this process's score verifier (none when it
// verifies nothing: other processes on the database do).
#pragma once

#include "server/Catalog.h"
#include "server/Clock.h"
#include "server/RateLimiter.h"
#include "server/ScoreVerifier.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace kcs {

struct ApiContext {
  Store& store;
  const Catalog& catalog;
  const Clock& clock;
  RateLimiter& per_address;
  RateLimiter& per_token;
  ServerLog& log;
  ScoreVerifier* verifier = nullptr;
};

}  // namespace kcs
