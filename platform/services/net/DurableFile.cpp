#include "platform/services/net/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/JsonText.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace eng {

namespace {

constexpr std::size_t max_file_size = 4 << 20;

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e == EINVAL ? 0 : e;  // a folder that cannot be flushed counts as flushed
}

}  // namespace

DurableFile::DurableFile(std::filesystem::path path, mode_t mode) : path_(std::move(path)), mode_(mode) {}

int DurableFile::read(std::string& text) const { return read_regular_file(path_, text, max_file_size); }

int DurableFile::replace(std::string_view text) const {
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  std::filesystem::path temp = path_;
  temp += ".tmp";
  ::unlink(temp.c_str());  // a temporary file left by a crash may have another mode
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, mode_);
  if (fd < 0) return errno;
  int e = ::fchmod(fd, mode_) == 0 ? 0 : errno;  // whatever the umask took away
  if (e == 0) e = write_all(fd, text);
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) e = errno;
  if (e != 0) {
    ::unlink(temp.c_str());
    return e;
  }
  e = flush_folder(path_.parent_path());
#if defined(__EMSCRIPTEN__)
  // The data folder lives in the browser's storage: copy it there now.
  EM_ASM({ if (Module.kcPersist) Module.kcPersist(); });
#endif
  return e;
}

}  // namespace eng
