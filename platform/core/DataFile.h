// DataFile: reading the files of the game's own data folder (the settings,
// the window's place, the game-services file) and setting aside one that does
// not read.
//
// A file is opened without waiting (a FIFO is refused, not waited on) and
// must be a regular file of a bounded size; in the data folder a link is
// refused too, so nothing outside the folder is read as the game's own. A
// file that does not read is renamed aside beside itself as
// "<file>.damaged-N", never over another: saved data is not destroyed unread,
// and a link is moved as a link, its target left as it is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

class DataFile {
 public:
  enum class Links { refuse, follow };

  // Reads a whole regular file, at most `max_size` bytes. Returns 0, or the
  // errno of the failure: ENOENT, ELOOP for a link (when refused), EISDIR
  // for anything that is not a regular file, EFBIG when larger than
  // `max_size`.
  static int read(const std::filesystem::path& path, std::string& out, std::size_t max_size,
                  Links links = Links::refuse);

  // A short text for an errno of read() ("a symbolic link", "not a regular
  // file", "larger than N bytes", or the system's text).
  static std::string error_text(int error, std::size_t max_size);

  // Renames `file` aside as "<named_after>.damaged-N" with the first free N;
  // the log text: "kept as <path>" or "it could not be kept aside (<why>)".
  static std::string keep_aside(const std::filesystem::path& file, const std::filesystem::path& named_after);
  static std::string keep_aside(const std::filesystem::path& file) { return keep_aside(file, file); }
};

}  // namespace eng
