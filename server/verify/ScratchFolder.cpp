/*
 * Makes a uniquely named folder on construction and deletes it on destruction.
 */
#include "server/verify/ScratchFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

namespace kcs {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec || !std::filesystem::is_directory(base, ec)) base = "/tmp";
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  // Replaces the six X characters in place, so the pattern then holds the real path.
  if (::mkdtemp(pattern.data()))
    path_ = pattern;
  else
    error_ = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error code overload keeps filesystem errors from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace kcs
