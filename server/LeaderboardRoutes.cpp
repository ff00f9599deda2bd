/*
 * Turns leaderboard requests into store calls and the results into JSON. Each handler runs its
 * checks in order, answers at the first one that fails and returns, so the store is asked only
 * after they have passed. Posting a score replies with a receipt whose state may still be pending;
 * the client can ask for that state later with the score's id. The handlers are static and share
 * nothing but the ApiContext given to mount().
 */
#include "server/LeaderboardRoutes.h"

#include <charconv>

#include "server/Reply.h"
#include "server/Requests.h"
#include "server/ScoreBoard.h"

namespace kcs {

namespace {
nlohmann::json row_json(const BoardRow& r) {
  return {{"rank", r.rank}, {"player", r.player}, {"name", r.name}, {"score", r.score}, {"at", Clock::iso(r.at_us)}};
}

nlohmann::json receipt_json(const ScoreReceipt& r) {
  return {{"id", r.id}, {"score", r.score}, {"state", r.state}, {"reason", r.reason}, {"duplicate", r.duplicate}};
}

// Starts from an explicit array so that an empty list is sent as [] and not as null, which a
// default json value would be.
nlohmann::json rows_json(const std::vector<BoardRow>& rows) {
  nlohmann::json out = nlohmann::json::array();
  for (const BoardRow& r : rows) out.push_back(row_json(r));
  return out;
}

// A whole number in [low, high] from a query parameter.
bool param(const httplib::Request& req, const char* name, int low, int high, int& out) {
  // An absent parameter leaves the caller's default in out and counts as good.
  if (!req.has_param(name)) return true;
  const std::string v = req.get_param_value(name);
  const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The test on p refuses trailing text: "10x" parses as 10 but stops before the x. A number out
  // of range has already been written to out, so a caller must not use it after false.
  return ec == std::errc() && p == v.data() + v.size() && out >= low && out <= high;
}
}  // namespace

// The handlers keep a reference to api, so it must outlive their use by the server. The groups in
// the patterns match anything but a slash and arrive as req.matches[1] and req.matches[2].
void LeaderboardRoutes::mount(httplib::Server& http, ApiContext& api) {
  http.Post(R"(/v1/leaderboards/([^/]+)/scores)",
            [&api](const httplib::Request& req, httplib::Response& res) { post(req, res, api); });
  http.Get(R"(/v1/leaderboards/([^/]+)/scores/([^/]+))",
           [&api](const httplib::Request& req, httplib::Response& res) { state(req, res, api); });
  http.Get(R"(/v1/leaderboards/([^/]+))",
           [&api](const httplib::Request& req, httplib::Response& res) { read(req, res, api); });
}

// Fills score, key and recording; post() has set board and player before. Each refusal writes its
// reply first and then yields false through the comma operator, so after false the caller just
// returns.
bool LeaderboardRoutes::read_post(const nlohmann::json& body, httplib::Response& res, ScorePost& out) {
  if (!body.contains("score") || !Requests::integer(body["score"], 0, ScoreBoard::max_score, out.score))
    return Reply::error(res, 400, "score must be an integer 0 to " + std::to_string(ScoreBoard::max_score)), false;
  if (!body.contains("key") || !Requests::key(body["key"], out.key))
    return Reply::error(res, 400, "key must be 1 to 64 letters, digits or -_.:"), false;
  // A missing recording and a null one are treated alike: the post goes on with out.recording
  // unset.
  if (!body.contains("recording") || body["recording"].is_null()) return true;
  if (!body["recording"].is_object()) return Reply::error(res, 400, "recording must be an object"), false;
  out.recording = Reply::dump(body["recording"]);
  // Measured on the dumped text, which is what goes to the store. The limit for the whole body is
  // larger, 1048576 bytes against 524288, which leaves room for the other fields.
  if (out.recording->size() > recording_limit) return Reply::error(res, 413, "recording too large"), false;
  return true;
}

void LeaderboardRoutes::post(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  ScorePost post;
  post.board = req.matches[1];
  post.player = p->id;
  if (!api.catalog.has_leaderboard(post.board)) return Reply::error(res, 404, "unknown leaderboard");
  const auto body = Requests::body(req, res, post_limit);
  if (!body || !read_post(*body, res, post)) return;
  ScoreReceipt r;
  const StoreStatus s = api.store.post_score(post, r);
  if (s == StoreStatus::conflict) return Reply::error(res, 409, "key already used for another score");
  if (s != StoreStatus::ok) return Requests::store_failed(res);
  // Poked only after the store has accepted the score, and only if this process has a verifier and
  // the score still waits for a verdict.
  if (api.verifier && r.state == "pending") api.verifier->poke();
  Reply::json(res, 202, receipt_json(r));
}

void LeaderboardRoutes::state(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  if (!api.catalog.has_leaderboard(req.matches[1])) return Reply::error(res, 404, "unknown leaderboard");
  ScoreReceipt r;
  const StoreStatus s = api.store.score_state(p->id, req.matches[2], r);
  if (s == StoreStatus::not_found) return Reply::error(res, 404, "unknown score");
  if (s != StoreStatus::ok) return Requests::store_failed(res);
  Reply::json(res, 200, receipt_json(r));
}

// Checks every parameter before any lookup; false means that a 400 has been written and out may be
// half filled.
bool LeaderboardRoutes::read_query(const httplib::Request& req, httplib::Response& res, BoardQuery& out, bool& around) {
  const std::string span = req.has_param("span") ? req.get_param_value("span") : "all";
  if (span != "all" && span != "week") return Reply::error(res, 400, "span must be all or week"), false;
  out.week = span == "week";
  around = req.has_param("around");
  if (around && req.get_param_value("around") != "me") return Reply::error(res, 400, "around must be me"), false;
  // Set before param() runs, because param() keeps this value when the parameter is absent.
  out.neighbours = 2;
  if (!param(req, "limit", 1, max_limit, out.limit))
    return Reply::error(res, 400, "limit must be 1 to " + std::to_string(max_limit)), false;
  if (!param(req, "neighbours", 0, max_neighbours, out.neighbours))
    return Reply::error(res, 400, "neighbours must be 0 to " + std::to_string(max_neighbours)), false;
  // The range is checked even without around, so neighbours=26 is refused either way, but the
  // number counts only with around=me.
  if (!around) out.neighbours = 0;
  return true;
}

void LeaderboardRoutes::read(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  BoardQuery q;
  q.board = req.matches[1];
  bool around = false, refused = false;
  if (!read_query(req, res, q, around)) return;
  // An empty p has two meanings: with refused set the request ends here, otherwise the reader is
  // anonymous and still gets the board, just without q.player.
  const auto p = Requests::maybe_player(req, res, api, refused);
  if (refused) return;
  if (around && !p) return Reply::error(res, 401, "around=me needs a token");
  if (!api.catalog.has_leaderboard(q.board)) return Reply::error(res, 404, "unknown leaderboard");
  if (p) q.player = p->id;
  Board b;
  if (api.store.board(q, b) != StoreStatus::ok) return Requests::store_failed(res);
  // since and me are sent as null when the store gives none, so the reply has the same fields in
  // each case.
  Reply::json(res, 200,
              {{"leaderboard", q.board},
               {"span", q.week ? "week" : "all"},
               {"since", b.since_us ? nlohmann::json(Clock::iso(*b.since_us)) : nlohmann::json()},
               {"total", b.total},
               {"top", rows_json(b.top)},
               {"me", b.me ? row_json(*b.me) : nlohmann::json()},
               {"around", rows_json(b.around)}});
}

}  // namespace kcs
