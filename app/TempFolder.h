// TempFolder: a fresh folder of this process for scratch files (a replay's
// saved state, the content checker's), removed with everything in it when the
// object goes. It is made under $TMPDIR, or under /tmp when TMPDIR is unset,
// empty or names no folder, and never throws.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
 public:
  // Makes the folder, named `prefix` and six random characters; path() is
  // empty and error() says why when it could not be made.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

  // Where temporary folders go: $TMPDIR when it names a folder, else /tmp.
  static std::filesystem::path parent();

 private:
  std::filesystem::path path_;
  std::string error_;
};
