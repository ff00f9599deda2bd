#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/core/DataFile.h"

namespace eng {

int DataFolderLock::open_lock_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
#if defined(__EMSCRIPTEN__)
  // A page is one process; its tabs are told apart by the page itself.
  (void)folder;
#else
  const std::filesystem::path file = folder / "lock";
  fd_ = open_lock_file(file);
  // A link, a FIFO or a folder in its place is moved aside (as a link: its
  // target is left alone) and a fresh file made.
  if (fd_ < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO)) {
    DataFile::keep_aside(file);
    fd_ = open_lock_file(file);
  }
  if (fd_ < 0) {
    note_ = "the lock file " + file.string() + " cannot be made (" + std::system_category().message(errno) + ")";
    return;
  }
  int r = 0;
  while ((r = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r == 0) return;
  if (errno == EWOULDBLOCK) {
    held_ = false;
  } else {
    note_ = "the folder cannot be locked (" + std::system_category().message(errno) + ")";
  }
  ::close(fd_);
  fd_ = -1;
#endif
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace eng
