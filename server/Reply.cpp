/*
 * Writes JSON answers into the response; errors take the same path, so they carry the same content
 * type and no-store header.
 */
#include "server/Reply.h"

namespace kcs {

std::string Reply::dump(const nlohmann::json& value) {
  // Indent -1 gives compact text on one line. The default error handler would throw on invalid
  // UTF-8; `replace` puts U+FFFD there instead.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Reply::json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(dump(body), "application/json");
}

void Reply::error(httplib::Response& res, int status, const std::string& text) { json(res, status, {{"error", text}}); }

const char* Reply::text_of(int status) {
  switch (status) {
    case 400: return "bad request";
    case 401: return "sign in first";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request took too long";
    case 409: return "conflict";
    case 412: return "stale revision";
    case 413: return "body too large";
    case 414: return "path too long";
    case 415: return "send JSON";
    case 416: return "range not satisfiable";
    case 428: return "If-Match required";
    case 429: return "too many requests";
    case 431: return "headers too large";
    case 503: return "service unavailable";
    // Statuses not listed fall back by class: 502 reads "internal error", 418 reads "bad request".
    default: return status >= 500 ? "internal error" : "bad request";
  }
}

}  // namespace kcs
