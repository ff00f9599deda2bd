// Requests: what the routes read off a request, each refusal answered on the
// spot (the caller only returns): the signed-in player (401 without a good
// token, 429 over the token's budget), the JSON body (413 over the route's
// limit, 400 when it is not an object), fields of the right type and range,
// and an extra charge on the address's budget for routes that make tokens.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/ApiContext.h"

namespace kcs {

class Requests {
 public:
  static constexpr std::size_t body_limit = 64 * 1024;

  static std::optional<Player> player(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  // The player when the request carries a token; `refused` when it carries a bad one (answered).
  static std::optional<Player> maybe_player(const httplib::Request& req, httplib::Response& res, ApiContext& api,
                                            bool& refused);
  // An empty body reads as {} when `empty_ok`.
  static std::optional<nlohmann::json> body(const httplib::Request& req, httplib::Response& res,
                                            std::size_t limit = body_limit, bool empty_ok = false);
  static bool charge_address(const httplib::Request& req, httplib::Response& res, ApiContext& api, double cost);
  // Answers 429 with Retry-After.
  static void too_many(httplib::Response& res, int retry_after_s);
  // Answers 503 for a store that failed.
  static void store_failed(httplib::Response& res);

  static bool integer(const nlohmann::json& v, std::int64_t low, std::int64_t high, std::int64_t& out);
  static bool number(const nlohmann::json& v, double low, double high, double& out);
  // An idempotency key: 1 to 64 of A-Z a-z 0-9 - _ . :
  static bool key(const nlohmann::json& v, std::string& out);
};

}  // namespace kcs
