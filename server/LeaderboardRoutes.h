// LeaderboardRoutes: POST /v1/leaderboards/{id}/scores (a ride's score with
// its recording and idempotency key, pending until its ride is replayed),
// GET /v1/leaderboards/{id}/scores/{score} (one of the player's scores: its
// state and reason) and GET /v1/leaderboards/{id} (the board, all time or this
// week, with the player's own row and neighbours).
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/ApiContext.h"

namespace kcs {

class LeaderboardRoutes {
 public:
  static constexpr std::size_t post_limit = 1024 * 1024;
  static constexpr std::size_t recording_limit = 512 * 1024;
  static constexpr int max_limit = 100, max_neighbours = 25;

  static void mount(httplib::Server& http, ApiContext& api);

 private:
  static void post(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void state(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void read(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static bool read_post(const nlohmann::json& body, httplib::Response& res, ScorePost& out);
  static bool read_query(const httplib::Request& req, httplib::Response& res, BoardQuery& out, bool& around);
};

}  // namespace kcs
