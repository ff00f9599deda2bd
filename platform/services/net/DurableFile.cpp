#include "platform/services/net/DurableFile.h"

#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/DataFile.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace eng {

namespace {

constexpr std::size_t max_file_size = 4 << 20;

}  // namespace

DurableFile::DurableFile(std::filesystem::path path, mode_t mode) : path_(std::move(path)), mode_(mode) {}

int DurableFile::read(std::string& text) const {
  AtomicFile::remove_leftovers(path_);  // of a replacement cut short
  return DataFile::read(path_, text, max_file_size);
}

int DurableFile::replace(std::string_view text) const {
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  AtomicFile::Options options;
  options.mode = static_cast<int>(mode_);
  const AtomicFile::Result r = AtomicFile::replace(path_, text, options);
#if defined(__EMSCRIPTEN__)
  // The data folder lives in the browser's storage: copy it there now.
  if (r.renamed) {
    EM_ASM({
      if (Module.kcPersist) Module.kcPersist();
    });
  }
#endif
  return r.error;
}

}  // namespace eng
