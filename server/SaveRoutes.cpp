/*
 * Serves a player's save under optimistic locking. A read hands out the revision in the body and
 * the ETag, and a write must bring it back in If-Match. The store compares the two, and on a
 * mismatch the client gets the stored copy to work from before it tries again.
 */
#include "server/SaveRoutes.h"

#include <charconv>

#include "server/Reply.h"
#include "server/Requests.h"

namespace kcs {

namespace {
nlohmann::json save_json(const Save& s) {
  auto data = nlohmann::json::parse(s.data, nullptr, false);
  // A discarded value would not serialize as valid JSON, so stored text that does not parse goes
  // out as {}.
  if (data.is_discarded()) data = nlohmann::json::object();
  // An `updated_us` of 0 is sent as null, not as a date in 1970.
  return {{"revision", s.revision},
          {"data", data},
          {"updated_at", s.updated_us ? nlohmann::json(Clock::iso(s.updated_us)) : nlohmann::json()}};
}

void answer(httplib::Response& res, int status, const Save& s, const char* error = nullptr) {
  nlohmann::json body = save_json(s);
  // The 412 answer is the usual save object with "error" added, and its ETag is the revision to
  // retry with.
  if (error) body["error"] = error;
  Reply::json(res, status, body);
  std::string etag = "\"";  // appended: GCC 12 warns falsely on "\"" + ... at -O2
  etag += std::to_string(s.revision);
  etag += '"';
  res.set_header("ETag", etag);
}
}  // namespace

void SaveRoutes::mount(httplib::Server& http, ApiContext& api) {
  http.Get("/v1/save", [&api](const httplib::Request& req, httplib::Response& res) { load(req, res, api); });
  http.Put("/v1/save", [&api](const httplib::Request& req, httplib::Response& res) { put(req, res, api); });
}

std::optional<std::int64_t> SaveRoutes::if_match(const std::string& header) {
  std::string v = header;
  // Quotes come off only as a pair; a lone one stays and makes the number fail to parse.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  std::int64_t out = 0;
  const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The number must use up the whole text: 3 and "3" read as 3, while 3x, -1, W/"3" and an empty
  // value give nothing.
  if (v.empty() || ec != std::errc() || p != v.data() + v.size() || out < 0) return std::nullopt;
  return out;
}

void SaveRoutes::load(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  Save s;
  if (api.store.load_save(p->id, s) != StoreStatus::ok) return Requests::store_failed(res);
  answer(res, 200, s);
}

void SaveRoutes::put(const httplib::Request& req, httplib::Response& res, ApiContext& api) {
  const auto p = Requests::player(req, res, api);
  if (!p) return;
  if (!req.has_header("If-Match")) return Reply::error(res, 428, "If-Match required");
  const auto revision = if_match(req.get_header_value("If-Match"));
  if (!revision) return Reply::error(res, 400, "If-Match must be a revision");
  const auto body = Requests::body(req, res);
  if (!body) return;
  if (!body->contains("data") || !(*body)["data"].is_object()) return Reply::error(res, 400, "data must be an object");
  Save s;
  // What is stored is the parsed object written out again, so spacing and key order may differ
  // from what the client sent.
  const StoreStatus st = api.store.put_save(p->id, *revision, Reply::dump((*body)["data"]), s);
  // Tested before the general failure, since `stale` is not `ok` either and would end as a 503.
  if (st == StoreStatus::stale) return answer(res, 412, s, "stale revision");
  if (st != StoreStatus::ok) return Requests::store_failed(res);
  answer(res, 200, s);
}

}  // namespace kcs
