/*
 * Picks a connection factory from the form of the database string, then uses it twice: once for a
 * single connection that brings the schema up to date, then for the pool behind the returned
 * store. Migration therefore ends before the pool exists. Each failure leaves through a null
 * return.
 */
#include "server/StoreOpener.h"

#include <chrono>
#include <mutex>

#include "server/ConnectionPool.h"
#include "server/Migrations.h"
#include "server/PgConnection.h"
#include "server/SqlStore.h"
#include "server/SqliteConnection.h"

namespace kcs {

namespace {
constexpr std::chrono::milliseconds pool_wait{5000};

bool is_postgresql(const std::string& url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

// The SQLite file's path, or nothing (with `error`) when its folder cannot be made.
std::optional<std::string> sqlite_path(const std::string& database, const std::filesystem::path& data_dir,
                                       std::string& error) {
  // Drops the seven characters of the prefix, so "sqlite:/a/b.db" gives "/a/b.db"; the data folder
  // is neither used nor made on this path.
  if (database.starts_with("sqlite:")) return database.substr(7);
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    error = "cannot make the data folder " + data_dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  return (data_dir / StoreOpener::sqlite_file).string();
}
}  // namespace

std::unique_ptr<Store> StoreOpener::open(const std::string& database, const std::filesystem::path& data_dir,
                                         std::size_t connections, const Clock& clock, std::string& error) {
  ConnectionPool::Factory factory;
  const bool pg = is_postgresql(database);
  if (pg) {
    factory = [database](std::string& e) -> std::unique_ptr<SqlConnection> { return PgConnection::open(database, e); };
  } else if (database.empty() || database.starts_with("sqlite:")) {
    const auto path = sqlite_path(database, data_dir, error);
    if (!path) return nullptr;
    // One mutex for all connections of this factory; the lambda's shared pointer keeps it alive
    // after this function returns.
    auto writer = std::make_shared<std::mutex>();
    factory = [p = *path, writer](std::string& e) -> std::unique_ptr<SqlConnection> {
      return SqliteConnection::open(p, writer, e);
    };
  } else {
    error =
        "unknown database \"" + database.substr(0, database.find(':')) + "\": give a postgresql:// URL or sqlite:PATH";
    return nullptr;
  }
  auto first = factory(error);
  if (!first || !Migrations::apply(*first, pg, error)) return nullptr;
  first.reset();
  auto pool = std::make_unique<ConnectionPool>(factory, connections, pool_wait);
  return std::make_unique<SqlStore>(std::move(pool), pg ? "postgresql" : "sqlite", clock);
}

}  // namespace kcs
