// StoreOpener: the store a server's flags name, opened and migrated: the
// SQLite file "services.sqlite3" of the data folder by default, "sqlite:PATH"
// for another file, or a PostgreSQL database by its postgresql:// URL.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "server/Clock.h"
#include "server/Store.h"

namespace kcs {

class StoreOpener {
 public:
  static constexpr const char* sqlite_file = "services.sqlite3";

  // Nothing, with one line in `error`, when the database cannot be opened or
  // brought to this program's schema.
  static std::unique_ptr<Store> open(const std::string& database, const std::filesystem::path& data_dir,
                                     std::size_t connections, const Clock& clock, std::string& error);
};

}  // namespace kcs
