/*
 * Answers requests with files found under one root folder. serve() has resolve() turn the request
 * path into a real file, prefers a compressed sibling the client accepts, and tags the copy it
 * chose. The tag then decides between an empty 304 and the whole body, read into memory. Nothing
 * is cached between requests: the only state is root_, set by the constructor, so a changed file
 * shows on the next request.
 */
#include "server/StaticFiles.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "server/Reply.h"

namespace kcs {

namespace fs = std::filesystem;

namespace {
// Whether Accept-Encoding names `coding` (and does not refuse it with q=0).
bool accepts(const std::string& header, const std::string& coding) {
  std::stringstream in(header);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto semi = item.find(';');
    std::string name = item.substr(0, semi);
    // On an all-blank item the first erase removes everything, and in the second npos + 1 wraps to
    // 0, which is valid on the empty string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string params = semi == std::string::npos ? "" : item.substr(semi);
    // The second search keeps a small weight from reading as a refusal: "gzip;q=0" is refused,
    // "gzip;q=0.5" is accepted. Weights are not compared with each other.
    const bool refused = params.find("q=0") != std::string::npos && params.find("q=0.") == std::string::npos;
    if ((name == coding || name == "*") && !refused) return true;
  }
  return false;
}

// Whether If-None-Match names `tag` (or is "*"): the browser's copy is this one.
bool matches(const std::string& header, const std::string& tag) {
  std::stringstream in(header);
  std::string item;
  while (std::getline(in, item, ',')) {
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    // If-None-Match compares weakly, so W/"x" counts as "x". A missing header yields no items and
    // so no match.
    if (item.rfind("W/", 0) == 0) item.erase(0, 2);
    if (item == tag || item == "*") return true;
  }
  return false;
}

// A validator of the copy sent: its size and time of change, and its coding
// (the plain file and its compressed siblings are different bodies).
std::string entity_tag(const fs::path& file, const std::string& coding) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const auto changed = fs::last_write_time(file, ec).time_since_epoch().count();
  std::ostringstream tag;
  // Both numbers are in hex: a 4096-byte file sent as br gets a tag that starts with 1000- and
  // ends with -br.
  tag << '"' << std::hex << size << '-' << changed << (coding.empty() ? "" : "-") << coding << '"';
  return tag.str();
}

bool read_file(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file inserts nothing and sets the fail bit on `s`, but `out` still becomes empty and
  // the read counts as done.
  s << in.rdbuf();
  out = s.str();
  return true;
}
}  // namespace

StaticFiles::StaticFiles(fs::path root) {
  std::error_code ec;
  // Links and dots are resolved here because resolve() compares this path, part by part, with a
  // file path resolved the same way.
  root_ = fs::weakly_canonical(root, ec);
  if (ec) root_ = root;
}

// Looks at the last extension only, and case matters: ".PNG" gets the default type. "app.js.br"
// would too, which is why serve() passes the plain file's name and not the sibling's.
std::string StaticFiles::mime_type(const fs::path& file) {
  static const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                           {".js", "text/javascript; charset=utf-8"},
                                                           {".mjs", "text/javascript; charset=utf-8"},
                                                           {".css", "text/css; charset=utf-8"},
                                                           {".json", "application/json"},
                                                           {".wasm", "application/wasm"},
                                                           {".data", "application/octet-stream"},
                                                           {".png", "image/png"},
                                                           {".jpg", "image/jpeg"},
                                                           {".svg", "image/svg+xml"},
                                                           {".ico", "image/x-icon"},
                                                           {".webp", "image/webp"},
                                                           {".ogg", "audio/ogg"},
                                                           {".wav", "audio/wav"},
                                                           {".mp3", "audio/mpeg"},
                                                           {".ttf", "font/ttf"},
                                                           {".woff2", "font/woff2"},
                                                           {".txt", "text/plain; charset=utf-8"},
                                                           {".webmanifest", "application/manifest+json"}};
  const auto it = types.find(file.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::optional<fs::path> StaticFiles::resolve(const std::string& path) const {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
    return std::nullopt;
  // Normalizing folds inner dots, so "/a/../b.js" becomes "b.js"; a ".." that is still there
  // climbs above the root and is refused below.
  fs::path rel = fs::path(path.substr(1)).lexically_normal();
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  // "/" and "/docs/" name the index.html in that folder. "/docs" without the slash stays a
  // directory and fails the regular-file test.
  if (path.back() == '/' || rel.empty() || rel == ".") rel /= "index.html";
  std::error_code ec;
  // "//etc/hosts" leaves an absolute `rel`, which replaces root_ in this join; the comparison with
  // the root below then refuses it. A missing tail is no error here, so is_regular_file has to
  // catch it.
  const fs::path file = fs::weakly_canonical(root_ / rel, ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // Compares whole path parts, so with the root /srv/web a file in /srv/web2 does not pass, as it
  // would with a plain string prefix.
  const auto [r, f] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
  if (r != root_.end()) return std::nullopt;  // a link that leads out of the folder
  return file;
}

void StaticFiles::serve(const httplib::Request& req, httplib::Response& res) const {
  const auto file = resolve(req.path);
  if (!file) return Reply::error(res, 404, "not found");
  res.set_header("Cross-Origin-Opener-Policy", "same-origin");
  res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
  res.set_header("Cross-Origin-Resource-Policy", "same-origin");
  // Tells caches that the body depends on the request's Accept-Encoding, so a br copy is not
  // handed to a client that cannot read it.
  res.set_header("Vary", "Accept-Encoding");
  res.set_header("Cache-Control", "no-cache");
  const std::string accept = req.get_header_value("Accept-Encoding");
  fs::path chosen = *file;
  std::string coding;
  std::error_code ec;
  // The order is the preference: br wins when both are accepted and present. The suffix is added
  // to the full name, "app.js" to "app.js.br". With no sibling, `coding` stays empty and the plain
  // file is sent.
  for (const auto& [suffix, name] : {std::pair{".br", "br"}, std::pair{".gz", "gzip"}}) {
    const fs::path sibling = file->string() + suffix;
    if (accepts(accept, name) && fs::is_regular_file(sibling, ec)) {
      chosen = sibling;
      coding = name;
      break;
    }
  }
  // "no-cache" has the browser ask again each time; the tag lets the answer
  // be "not modified" instead of the file again (the threads' workers each
  // load the game's script, the service worker copies every file).
  const std::string tag = entity_tag(chosen, coding);
  res.set_header("ETag", tag);
  // The tag is that of the chosen copy, so this comes after the choice of coding and before the
  // file is read.
  if (matches(req.get_header_value("If-None-Match"), tag)) {
    res.status = 304;
    return;
  }
  if (!coding.empty()) res.set_header("Content-Encoding", coding);
  // Shared with the provider below, which the library calls after serve() has returned; a local
  // string would be gone by then.
  auto body = std::make_shared<std::string>();
  if (!read_file(chosen, *body)) return Reply::error(res, 404, "not found");
  // A content provider, so the library does not compress the answer again.
  res.set_content_provider(body->size(), mime_type(*file),
                           [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             sink.write(body->data() + offset, length);
                             return true;
                           });
}

}  // namespace kcs
