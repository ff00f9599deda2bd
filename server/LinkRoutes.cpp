/*
 * Lets a second device become the same player by means of a short code. create() makes the code
 * for the calling player and stores its hash with an expiry time; redeem() normalizes what was
 * typed, hashes it and trades it for a new token. The two hashes match only because both are taken
 * from the same form: eight upper-case characters without the dash.
 */
#include "server/LinkRoutes.h"

#include <cctype>
#include <string_view>

#include "server/PlayerRoutes.h"
#include "server/Reply.h"
#include "server/Requests.h"
#include "server/Secrets.h"

namespace kcs {

void LinkRoutes::mount(httplib::Server& http, ApiContext& api) {
  http.Post("/v1/link", [&api](const httplib::Request& req, httplib::Response& res) { create(req, res, api); });
  http.Post(R"(/v1/link/([^/]+))",
            [&api](const httplib::Request& req, httplib::Response& res) { redeem(req, res, api); });
}

std::optional<std::string> LinkRoutes::normalized(const std::string& code) {
  std::string out;
  for (char c : code) {
    if (c == '-') continue;
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "abcd-2345" becomes ABCD2345, while 0, 1, I, L and O are not in the alphabet and refuse the
    // code. The length is tested before adding, so a ninth character ends the loop.
    if (std::string_view(alphabet).find(u) == std::string_view::npos || out.size() == code_length) return std::nullopt;
    out += u;
  }
  if (out.size() != code_length) return std::nullopt;
  return out;
}

void LinkRoutes::create(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  const auto code = Secrets::random_text(code_length, alphabet);
  if (!code) return Reply::error(res, 500, "internal error");
  const std::int64_t expires = api.clock.now_us() + lifetime_s * Clock::second_us;
  if (api.store.create_link(p->id, Secrets::sha256_hex(*code), expires) != StoreStatus::ok)
    return Requests::store_failed(res);
  // The dash is only for reading; the hash was taken without it.
  Reply::json(res, 201,
              {{"code", code->substr(0, 4) + "-" + code->substr(4)},
               {"expires_at", Clock::iso(expires)},
               {"expires_in", lifetime_s}});
}

void LinkRoutes::redeem(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  // Charged before the code is looked at, so a wrong guess costs as much as a right one.
  if (!Requests::charge_address(req, res, api, PlayerRoutes::token_cost - 1)) return;
  const auto code = normalized(req.matches[1]);
  if (!code) return Reply::error(res, 404, "unknown or expired code");
  const auto token = Secrets::random_hex(32);
  if (!token) return Reply::error(res, 500, "internal error");
  Player p;
  // The store gets hashes only, so the reply below is the one chance to hand over the token.
  const StoreStatus s = api.store.redeem_link(Secrets::sha256_hex(*code), Secrets::sha256_hex(*token), p);
  if (s == StoreStatus::not_found) return Reply::error(res, 404, "unknown or expired code");
  if (s != StoreStatus::ok) return Requests::store_failed(res);
  Reply::json(res, 200, {{"id", p.id}, {"name", p.name}, {"token", *token}});
}

}  // namespace kcs
