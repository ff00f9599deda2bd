/*
 * Makes a uniquely named scratch folder on construction and deletes it on destruction, keeping a
 * failure as text for the caller.
 */
#include "app/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

fs::path TempFolder::parent() {
  std::error_code ec;
  const char* dir = std::getenv("TMPDIR");
  if (dir && *dir && fs::is_directory(dir, ec)) return dir;
  return "/tmp";
}

TempFolder::TempFolder(const std::string& prefix) {
  const fs::path where = parent();
  std::string pattern = (where / (prefix + "XXXXXX")).string();
  // Writes the chosen name over the X's in place, so `pattern` is then the real path.
  if (::mkdtemp(pattern.data()))
    path_ = pattern;
  else
    error_ = "cannot make a folder in " + where.string() + ": " + std::strerror(errno);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}
