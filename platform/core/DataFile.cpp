/*
 * Reads a data file whole into a string, and moves one that does not read to a free name. read()
 * stops at its first failure, empties the string and returns the errno, which error_text() puts
 * into words given the same size limit. keep_aside() tries numbered names through
 * rename_no_replace(), where EEXIST alone sends it on to the next number.
 */
#include "platform/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace eng {
namespace {

// Renames `from` to `to` unless something is there; 0, EEXIST, or errno.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two errors mean the exclusive flag is not supported here, so the check below takes over;
  // others, EEXIST among them, go to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A filesystem without the exclusive rename: look first.
  struct stat st {};
  // lstat, not stat: a dangling link also counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int DataFile::read(const std::filesystem::path& path, std::string& out, std::size_t max_size, Links links) {
  out.clear();
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return errno;
  struct stat st {};
  int e = 0;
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
      // The file can grow after fstat, so the limit is checked again per chunk: with a limit of
      // 10000, a second full chunk makes 16384 bytes and ends in EFBIG.
      if (out.size() > max_size) e = EFBIG;
    }
  }
  ::close(fd);
  if (e != 0) out.clear();
  return e;
}

std::string DataFile::error_text(int error, std::size_t max_size) {
  if (error == ELOOP) return "a symbolic link";
  if (error == EISDIR) return "not a regular file";
  if (error == EFBIG) return "larger than " + std::to_string(max_size) + " bytes";
  return std::system_category().message(error);
}

std::string DataFile::keep_aside(const std::filesystem::path& file, const std::filesystem::path& named_after) {
  int e = EEXIST;
  std::filesystem::path kept;
  for (int n = 1; n < 100000 && e == EEXIST; ++n) {
    kept = named_after.string() + ".damaged-" + std::to_string(n);
    e = rename_no_replace(file, kept);
  }
  return e == 0 ? "kept as " + kept.string() : "it could not be kept aside (" + std::system_category().message(e) + ")";
}

}  // namespace eng
