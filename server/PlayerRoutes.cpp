/*
 * Registers three handlers on the HTTP server and answers them from the store. Each handler is a
 * chain of checks in which a failing helper has already written the response, so the handler only
 * returns. The store gets just the token's SHA-256, while the token itself leaves in the creation
 * reply. The lambdas hold `api` by reference, so it must outlive the server.
 */
#include "server/PlayerRoutes.h"

#include "server/NameRules.h"
#include "server/Reply.h"
#include "server/Requests.h"
#include "server/Secrets.h"

namespace kcs {

namespace {
nlohmann::json player_json(const Player& p) {
  return {{"id", p.id}, {"name", p.name}, {"created_at", Clock::iso(p.created_us)}};
}
}  // namespace

void PlayerRoutes::mount(httplib::Server& http, ApiContext& api) {
  http.Post("/v1/players", [&api](const httplib::Request& req, httplib::Response& res) { create(req, res, api); });
  http.Get("/v1/players/me", [&api](const httplib::Request& req, httplib::Response& res) { show(req, res, api); });
  http.Patch("/v1/players/me", [&api](const httplib::Request& req, httplib::Response& res) { rename(req, res, api); });
}

void PlayerRoutes::create(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  // RequestGate::before has already charged 1 for this request, so token_cost - 1 = 9 more makes
  // 10. The body may be empty or a JSON object; nothing is read from it.
  if (!Requests::charge_address(req, res, api, token_cost - 1) || !Requests::body(req, res, Requests::body_limit, true))
    return;
  const auto token = Secrets::random_hex(32);
  const auto number = Secrets::random_between(1000, 9999);
  // Checked before the store is called, so no player is created without a token.
  if (!token || !number) return Reply::error(res, 500, "internal error");
  Player p;
  if (api.store.create_player(NameRules::generated(*number), Secrets::sha256_hex(*token), p) != StoreStatus::ok)
    return Requests::store_failed(res);
  Reply::json(res, 201, {{"id", p.id}, {"name", p.name}, {"token", *token}});
}

void PlayerRoutes::show(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  if (const auto p = Requests::player(req, res, api)) Reply::json(res, 200, player_json(*p));
}

void PlayerRoutes::rename(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  const auto body = Requests::body(req, res);
  if (!body) return;
  if (!body->contains("name") || !(*body)["name"].is_string()) return Reply::error(res, 400, "name must be a string");
  const std::string name = (*body)["name"].get<std::string>();
  if (const auto why = NameRules::problem(name)) return Reply::error(res, 400, *why);
  Player renamed;
  if (api.store.rename(p->id, name, renamed) != StoreStatus::ok) return Requests::store_failed(res);
  // Answers from the row the store filled in; `p` still holds the old name.
  Reply::json(res, 200, player_json(renamed));
}

}  // namespace kcs
