// StaticFiles: the files of the --web folder (the game's page) from the API's
// origin, with the cross-origin isolation headers the page's threads need, the
// MIME type by extension, and a pre-compressed sibling (name.br, name.gz) when
// the request accepts its encoding. Nothing outside the folder is served.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kcs {

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);

  // Answers a GET of `req.path`.
  void serve(const httplib::Request& req, httplib::Response& res) const;
  static std::string mime_type(const std::filesystem::path& file);

 private:
  // The file a request path names, or nothing when it is outside the folder or missing.
  std::optional<std::filesystem::path> resolve(const std::string& path) const;

  std::filesystem::path root_;
};

}  // namespace kcs
