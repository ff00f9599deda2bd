/*
 * Screens JSON text and reads files as two independent steps. The check runs the parser only for
 * its events, with DepthCount keeping a level counter and a flag, so no document tree is built.
 * The reader hands back whole contents or an errno. Success is 0 for the reader and an empty text
 * for the check.
 */
#include "platform/core/JsonText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace eng {
namespace {

// Counts nesting while the parser reads; stops it at the first level too deep.
struct DepthCount : nlohmann::json_sax<nlohmann::json> {
  int depth = 0;
  bool too_deep = false;

  bool open() {
    // The counter rises before the test, so 64 open levels pass and the 65th sets the flag;
    // returning false makes sax_parse stop there.
    if (++depth > max_json_depth) too_deep = true;
    return !too_deep;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::string check_json_text(std::string_view text) {
  DepthCount count;
  const bool ok = nlohmann::json::sax_parse(text, &count, nlohmann::json::input_format_t::json, true, true);
  // Tested before `ok`, because a stop for depth also makes sax_parse return false and would
  // otherwise be reported as invalid JSON.
  if (count.too_deep) return "nested deeper than " + std::to_string(max_json_depth) + " levels";
  if (!ok) return "not valid JSON";
  return {};
}

int read_regular_file(const std::filesystem::path& path, std::string& out, std::size_t max_size) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  int e = 0;
  // Asks about the open descriptor rather than the path, so the type and size belong to the very
  // file that is read.
  if (::fstat(fd, &st) != 0) {
    e = errno;
  } else if (!S_ISREG(st.st_mode)) {
    e = EISDIR;
  } else if (static_cast<std::size_t>(st.st_size) > max_size) {
    e = EFBIG;
  }
  char buf[8192];
  while (e == 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      e = errno;
    } else if (n == 0) {
      break;
    } else {
      out.append(buf, static_cast<std::size_t>(n));
      // The file may grow after fstat, so the bound is checked again on what was really read;
      // `out` exceeds it by at most one buffer before the loop ends.
      if (out.size() > max_size) e = EFBIG;
    }
  }
  ::close(fd);
  // A failure midway leaves no partial content for the caller.
  if (e != 0) out.clear();
  return e;
}

std::string read_error_text(int error, std::size_t max_size) {
  if (error == EISDIR) return "not a regular file";
  if (error == EFBIG) return "larger than " + std::to_string(max_size) + " bytes";
  return std::system_category().message(error);
}

}  // namespace eng
