// DataFolderLock: one running copy of the game holds its data folder.
//
// Two copies saving into one folder would each write its own coins over the
// other's. The first copy takes an advisory lock on the file "lock" in the
// folder (flock: held by the open file, let go by the kernel whatever way
// the process ends, so a killed copy never leaves the folder locked); a
// second copy finds it held and leaves the folder alone. The file is never
// removed, so two copies starting at once cannot lock two different files.
// Where the filesystem has no locks the folder counts as held (as before
// there was a lock), with a log line.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

class DataFolderLock {
 public:
  // Tries the lock of `folder` (which must exist) once, without waiting.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // False when another running copy holds the folder.
  bool held() const { return held_; }
  // Why the lock could not be taken though the folder counts as held (no
  // locks on this filesystem, an unwritable folder); empty otherwise.
  const std::string& note() const { return note_; }

 private:
  int open_lock_file(const std::filesystem::path& file);

  int fd_ = -1;
  bool held_ = true;
  std::string note_;
};

}  // namespace eng
