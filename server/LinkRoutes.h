// LinkRoutes: POST /v1/link (a short code for another device, shown on this
// one; it expires and is good once) and POST /v1/link/{code} (the other
// device's new token for the same player).
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "server/ApiContext.h"

namespace kcs {

class LinkRoutes {
 public:
  static constexpr const char* alphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
  static constexpr std::size_t code_length = 8;
  static constexpr std::int64_t lifetime_s = 600;

  static void mount(httplib::Server& http, ApiContext& api);
  // The code as stored: dashes gone, upper case; nothing when it cannot be one.
  static std::optional<std::string> normalized(const std::string& code);

 private:
  static void create(const httplib::Request& req, httplib::Response& res, ApiContext& api);
  static void redeem(const httplib::Request& req, httplib::Response& res, ApiContext& api);
};

}  // namespace kcs
