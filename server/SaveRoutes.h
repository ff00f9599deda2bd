// SaveRoutes: GET /v1/save and PUT /v1/save with If-Match: the player's cloud
// save, an opaque JSON object with a revision; a put against a stale revision
// gets 412 and the current copy.
#pragma once

#include <httplib.h>

#include <optional>

#include "server/ApiContext.h"

namespace kcs {

class SaveRoutes {
 public:
  static void mount(httplib::Server& http, ApiContext& api);

 private:
  static void load(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void put(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  // The revision of If-Match ("3" or 3), or nothing when it does not read.
  static std::optional<std::int64_t> if_match(const std::string& header);
};

}  // namespace kcs
