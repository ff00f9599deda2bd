// DurableFile: one small file of the data folder replaced whole and durably,
// as the settings store saves its own (AtomicFile): the new text goes to a
// fresh temporary file in the same folder, is flushed to disk, renamed over
// the old file, and the folder is flushed. A crash leaves the old text or the
// new, never a mix. The file is created with the mode given (0600 for a
// secret); an existing file is set to that mode too. It is read as the data
// folder's files are (DataFile: a link or anything but a regular file is
// refused). In the page the folder is the browser's storage, copied there
// after each replacement as the settings are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace eng {

class DurableFile {
 public:
  DurableFile(std::filesystem::path path, mode_t mode);

  // Reads the whole file: 0, ENOENT when it is missing, or another errno
  // (DataFile::read's). What a replacement cut short left is removed first.
  int read(std::string& text) const;
  // Replaces the file with `text`: 0 or the errno of the step that failed.
  int replace(std::string_view text) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  mode_t mode_;
};

}  // namespace eng
