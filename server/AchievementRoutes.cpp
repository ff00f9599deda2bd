/*
 * Answers the achievement list and accepts reports for the player that the request resolves to. A
 * report passes the catalog check, body parsing and read_report before it reaches the store, and
 * the resulting state goes out in the same JSON shape as a list entry. The handlers are static and
 * keep nothing between requests. The ApiContext is captured by reference, so it must outlive the
 * mounted routes.
 */
#include "server/AchievementRoutes.h"

#include <map>

#include "server/Reply.h"
#include "server/Requests.h"

namespace kcs {

namespace {
// unlocked_at is JSON null until unlocked_us is set, so clients find the same five fields in
// either case.
nlohmann::json state_json(const AchievementState& a) {
  return {{"id", a.id},
          {"progress", a.progress},
          {"steps", a.steps},
          {"unlocked", a.unlocked_us.has_value()},
          {"unlocked_at", a.unlocked_us ? nlohmann::json(Clock::iso(*a.unlocked_us)) : nlohmann::json()}};
}
}  // namespace

void AchievementRoutes::mount(httplib::Server& http, ApiContext& api) {
  http.Get("/v1/achievements", [&api](const httplib::Request& req, httplib::Response& res) { list(req, res, api); });
  http.Post(R"(/v1/achievements/([^/]+))",
            [&api](const httplib::Request& req, httplib::Response& res) { report(req, res, api); });
}

void AchievementRoutes::list(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  std::vector<AchievementState> rows;
  if (api.store.achievements(p->id, rows) != StoreStatus::ok) return Requests::store_failed(res);
  // Indexing the rows by id lets the catalog decide content and order: an id without a row goes
  // out with zero progress, and a stored id outside the catalog is left out.
  std::map<std::string, AchievementState> by_id;
  for (const auto& a : rows) by_id[a.id] = a;
  nlohmann::json out = nlohmann::json::array();
  for (const std::string& id : api.catalog.achievements()) {
    const auto it = by_id.find(id);
    out.push_back(state_json(it == by_id.end() ? AchievementState{id, 0, 0, std::nullopt} : it->second));
  }
  Reply::json(res, 200, {{"achievements", out}});
}

bool AchievementRoutes::read_report(const nlohmann::json& body, httplib::Response& res, AchievementReport& out) {
  const bool progress = body.contains("progress"), steps = body.contains("steps");
  // Equal flags mean that both or neither were sent. Reply::error yields no value, so the comma
  // operator supplies the false.
  if (progress == steps) return Reply::error(res, 400, "give progress or steps"), false;
  if (progress) {
    double p = 0;
    if (!Requests::number(body["progress"], 0, 100, p))
      return Reply::error(res, 400, "progress must be 0 to 100"), false;
    out.progress = p;
    return true;
  }
  if (!Requests::integer(body["steps"], 1, max_steps, out.steps))
    return Reply::error(res, 400, "steps must be an integer 1 to " + std::to_string(max_steps)), false;
  // Only step reports need a key; a progress report has returned by now and leaves out.key
  // untouched.
  if (!body.contains("key") || !Requests::key(body["key"], out.key))
    return Reply::error(res, 400, "steps need a key of 1 to 64 letters, digits or -_.:"), false;
  return true;
}

void AchievementRoutes::report(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  const std::string id = req.matches[1];
  if (!api.catalog.has_achievement(id)) return Reply::error(res, 404, "unknown achievement");
  const auto body = Requests::body(req, res);
  AchievementReport r;
  // The order matters: body is dereferenced only once it is known to exist, and read_report has
  // already written its own 400.
  if (!body || !read_report(*body, res, r)) return;
  AchievementState state;
  const StoreStatus s = api.store.report(p->id, id, r, state);
  // Tested before the general failure, which would otherwise report a reused key as a store error.
  if (s == StoreStatus::conflict) return Reply::error(res, 409, "key already used for another report");
  if (s != StoreStatus::ok) return Requests::store_failed(res);
  Reply::json(res, 200, state_json(state));
}

}  // namespace kcs
