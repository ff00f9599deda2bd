// PlayerRoutes: POST /v1/players (a new player and their token, shown once),
// GET and PATCH /v1/players/me (the display name).
#pragma once

#include <httplib.h>

#include "server/ApiContext.h"

namespace kcs {

class PlayerRoutes {
 public:
  static constexpr double token_cost = 10;  // requests of the address's budget a new token costs

  static void mount(httplib::Server& http, ApiContext& api);

 private:
  static void create(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void show(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void rename(const httplib::Request& req, httplib::Response& res, ApiContext& api);
};

}  // namespace kcs
