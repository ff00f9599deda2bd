/*
 * Turns headers, bodies and JSON values into typed results for the routes. Helpers that take a
 * response write the refusal themselves and return nothing or false, while the field checks at the
 * end leave the answer to the caller. A signed-in player is found in a fixed order: header
 * present, token well formed, hash known to the store, token budget not spent.
 */
#include "server/Requests.h"

#include <cmath>

#include "server/Reply.h"
#include "server/Secrets.h"

namespace kcs {

namespace {
constexpr std::size_t token_hex = 64;

// The token of "Authorization: Bearer <64 hex>", or nothing.
std::optional<std::string> bearer(const httplib::Request& req) {
  const std::string h = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  // The length must match exactly, 7 + 64 = 71 characters, so trailing spaces or a longer token
  // are refused.
  if (!h.starts_with(prefix) || h.size() != prefix.size() + token_hex) return std::nullopt;
  const std::string token = h.substr(prefix.size());
  // Upper-case digits are refused too: the hash is taken over the text, so "AB" and "ab" would be
  // different tokens.
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return token;
}
}  // namespace

void Requests::too_many(httplib::Response& res, int retry_after_s) {
  Reply::error(res, 429, "too many requests");
  res.set_header("Retry-After", std::to_string(retry_after_s));
}

void Requests::store_failed(httplib::Response& res) {
  Reply::error(res, 503, "the database is unavailable; try again");
}

std::optional<Player> Requests::maybe_player(const httplib::Request& req, httplib::Response& res, ApiContext& api,
                                             bool& refused) {
  refused = false;
  if (!req.has_header("Authorization")) return std::nullopt;
  // Set ahead of the checks, so each early return below reports an answered refusal; it is cleared
  // only on success. Nothing together with `refused` false therefore means there was no
  // Authorization header.
  refused = true;
  const auto token = bearer(req);
  if (!token) return Reply::error(res, 401, "bad token"), std::nullopt;
  const std::string hash = Secrets::sha256_hex(*token);
  Player p;
  const StoreStatus s = api.store.player_by_token(hash, p);
  if (s == StoreStatus::not_found) return Reply::error(res, 401, "unknown token"), std::nullopt;
  if (s != StoreStatus::ok) return store_failed(res), std::nullopt;
  // Charged after the lookup, so only tokens the store knows reach the per-token limiter.
  if (const auto d = api.per_token.take(hash, 1); !d.allowed) return too_many(res, d.retry_after_s), std::nullopt;
  refused = false;
  return p;
}

std::optional<Player> Requests::player(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  bool refused = false;
  auto p = maybe_player(req, res, api, refused);
  // Only the request without a header is still unanswered here; writing in the other cases would
  // replace their more exact error.
  if (!p && !refused) Reply::error(res, 401, "sign in first");
  return p;
}

std::optional<nlohmann::json> Requests::body(const httplib::Request& req, httplib::Response& res, std::size_t limit,
                                             bool empty_ok) {
  if (req.body.size() > limit) return Reply::error(res, 413, "body too large"), std::nullopt;
  if (req.body.empty() && empty_ok) return nlohmann::json::object();
  // The `false` turns exceptions off: malformed text comes back as a discarded value, tested next.
  auto doc = nlohmann::json::parse(req.body, nullptr, false);
  if (doc.is_discarded()) return Reply::error(res, 400, "body is not JSON"), std::nullopt;
  if (!doc.is_object()) return Reply::error(res, 400, "body must be a JSON object"), std::nullopt;
  return doc;
}

bool Requests::charge_address(const httplib::Request& req, httplib::Response& res, ApiContext& api, double cost) {
  const auto d = api.per_address.take(req.remote_addr, cost);
  if (!d.allowed) too_many(res, d.retry_after_s);
  return d.allowed;
}

bool Requests::integer(const nlohmann::json& v, std::int64_t low, std::int64_t high, std::int64_t& out) {
  // Unsigned values come first because one above the signed 64-bit maximum would turn negative
  // when read as signed. `high` must not be negative, since its cast to unsigned would be huge.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(high)) return false;
    out = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
  } else {
    return false;
  }
  // `out` may already be written when this returns false, so callers may use it only on true.
  return out >= low && out <= high;
}

bool Requests::number(const nlohmann::json& v, double low, double high, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out) && out >= low && out <= high;
}

bool Requests::key(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  if (out.empty() || out.size() > 64) return false;
  for (char c : out)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.' || c == ':'))
      return false;
  return true;
}

}  // namespace kcs
