// AchievementRoutes: GET /v1/achievements (every achievement of the game with
// the player's state) and POST /v1/achievements/{id} (progress or steps).
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/ApiContext.h"

namespace kcs {

class AchievementRoutes {
 public:
  static constexpr std::int64_t max_steps = 1'000'000;

  static void mount(httplib::Server& http, ApiContext& api);

 private:
  static void list(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void report(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  // The report a body asks for; false (answered 400) when it asks for none or both.
  static bool read_report(const nlohmann::json& body, httplib::Response& res, AchievementReport& out);
};

}  // namespace kcs
