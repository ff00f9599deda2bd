// ScratchFolder: a folder of its own in the temporary folder for one replay's
// files (the simulated providers keep theirs in the data folder), removed with
// everything in it when the replay ends.
#pragma once

#include <filesystem>
#include <string>

namespace kcs {

class ScratchFolder {
 public:
  // path() is empty when no folder could be made (error() says why).
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace kcs
