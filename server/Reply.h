// Reply: how every answer of the API is written: a JSON body (invalid UTF-8
// replaced, never thrown on), or a status with {"error": "..."}.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace kcs {

class Reply {
 public:
  static void json(httplib::Response& res, int status, const nlohmann::json& body);
  static void error(httplib::Response& res, int status, const std::string& text);
  // The short text of an error status, for answers made without one.
  static const char* text_of(int status);
  static std::string dump(const nlohmann::json& value);
};

}  // namespace kcs
