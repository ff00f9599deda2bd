/*
 * A file is replaced by filling a temporary one beside it, flushing that to disk, renaming it over
 * the target and flushing the folder, so a reader finds either the old contents or the new.
 * Failures travel as errno values, and Result adds the step at which they happened. An optional
 * hook is asked at each stage and can stop the work there, which leaves the disk as a crash at
 * that moment would. All temporary names share one pattern, by which the leftovers of an
 * interrupted run are later found and removed.
 */
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace eng {
namespace {

// Writes all of `bytes` to `fd`; 0 or errno.
int write_all(int fd, std::string_view bytes) {
  // A write may take only part: if 4 of 10 bytes go out, the next turn sends the other 6.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // No progress and no errno: reported as an I/O error, as retrying could loop for ever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Closes `fd`; 0 or errno. Linux closes the descriptor even when interrupted.
int close_checked(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

std::string error_text(int error) { return std::system_category().message(error); }

}  // namespace

std::string AtomicFile::Result::text() const {
  if (error == 0) return stopped ? "stopped at " + step : std::string();
  return step + ": " + error_text(error);
}

// For "window.json" this accepts "window.json.tmp" and "window.json.tmp-12-0", but not
// "window.json.tmpx" or "window.json.damaged-1".
bool AtomicFile::is_temporary_of(std::string_view name, std::string_view target_name) {
  if (!name.starts_with(target_name)) return false;
  const std::string_view rest = name.substr(target_name.size());
  return rest == ".tmp" || rest.starts_with(".tmp-");
}

// Returns an open descriptor, or -1 with errno set; `temp` holds the last name tried. The name
// lies in the target's folder because a rename cannot cross file systems. The process id keeps
// processes apart, the counter the threads within one.
int AtomicFile::create_temporary(const std::filesystem::path& path, std::filesystem::path& temp, int mode) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = path.string() + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int tries = 0; tries < 100; ++tries) {
    temp = stem + std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    // Exclusive: fails on anything already there, a link or a FIFO included.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode < 0 ? 0644 : mode);
    // An exact mode is set whatever the umask took away.
    if (fd >= 0 && mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
      // Saved because close and unlink may overwrite errno, which the caller reads.
      const int e = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = e;
      return -1;
    }
    // Only a taken name is worth another try; any other error would meet the next name too.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A rename is a change to the folder, so without this flush a power cut could undo it.
int AtomicFile::flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // EINVAL means the file system cannot flush folders, which is no failure of the save.
  return e == EINVAL ? 0 : e;
}

AtomicFile::Result AtomicFile::replace(const std::filesystem::path& path, std::string_view bytes,
                                       const Options& options) {
  Result r;
  const auto reached = [&](Step s, const char* name) {
    if (!options.hook || options.hook(s)) return true;
    r.stopped = true;
    r.step = name;
    return false;
  };
  if (!reached(Step::begin, "the start")) return r;
  std::filesystem::path temp;
  int fd = create_temporary(path, temp, options.mode);
  if (fd < 0) {
    r.error = errno;
    r.step = "creating " + temp.filename().string();
    return r;
  }
  // For failures before the rename, while the temporary name is still this call's to delete.
  const auto fail = [&](const char* step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    r.error = error;
    r.step = step;
    return r;
  };
  if (int e = options.fail_writes ? ENOSPC : write_all(fd, bytes)) return fail("writing", e);
  // A stop here or after the flush keeps the temporary file, unlike a failure.
  if (!reached(Step::temp_written, "written")) {
    ::close(fd);
    return r;
  }
  // Must precede the rename: otherwise the new name could reach the disk before the data, leaving
  // an empty or partial file after a power cut.
  if (::fsync(fd) != 0) return fail("flushing", errno);
  const int closed = close_checked(fd);
  // Marks the descriptor as closed so that `fail` does not close it again.
  fd = -1;
  if (closed != 0) return fail("closing", closed);
  if (!reached(Step::temp_flushed, "flushed")) return r;
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("renaming", errno);
  r.renamed = true;
  if (!reached(Step::renamed, "renamed")) return r;
  // The new contents are already in place here, so an error comes with `renamed` set and there is
  // no temporary file to delete.
  if (int e = flush_folder(path.parent_path())) {
    r.error = e;
    r.step = "flushing the folder";
    return r;
  }
  reached(Step::folder_flushed, "the end");
  return r;
}

AtomicFile::Result AtomicFile::replace(const std::filesystem::path& path, std::string_view bytes) {
  return replace(path, bytes, Options{});
}

std::string AtomicFile::write_output(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // A rename would replace the link itself, so the file it leads to becomes the target.
    if (S_ISLNK(st.st_mode)) {
      std::error_code ec;
      target = std::filesystem::canonical(path, ec);
      if (ec) return "a link to nothing that can be written (" + ec.message() + ")";
      if (::lstat(target.c_str(), &st) != 0) return error_text(errno);
    }
    // Keeps a device or a pipe from being swapped for a plain file.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
  } else if (errno != ENOENT) {
    return error_text(errno);
  }
  const Result r = replace(target, bytes);
  return r.ok() ? std::string() : r.text();
}

// link() refuses an existing name, so the link is made under a temporary name and renamed over
// `path`. The "-l" keeps these names apart from those of create_temporary, whose counter also
// starts at 0. Returns 0 or errno.
int AtomicFile::replace_with_link(const std::filesystem::path& existing, const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = path.string() + ".tmp-" + std::to_string(::getpid()) + "-l";
  for (int tries = 0; tries < 100; ++tries) {
    const std::string temp = stem + std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    if (::link(existing.c_str(), temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // A rename onto another name of the same file does nothing and succeeds:
    // the temporary name is then still there.
    const int e = ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temp.c_str());
    return e;
  }
  return EEXIST;
}

// Does not check whether a temporary file is still in use, so it must not run while another
// process may be saving to `path`.
void AtomicFile::remove_leftovers(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::string name = path.filename().string();
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!is_temporary_of(entry, name)) continue;
    struct stat st {};
    // lstat looks at the entry itself, so a link is removed and not what it points to; folders
    // stay.
    if (::lstat(it->path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(it->path().c_str());
  }
}

}  // namespace eng
