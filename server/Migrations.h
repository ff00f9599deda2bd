// Migrations: the numbered schema files of server/migrations (built into the
// program), applied in order at start, each in its own transaction and
// recorded in schema_migrations, so a database is brought up to date once
// however many server processes start together.
#pragma once

#include <string>
#include <vector>

#include "server/SqlConnection.h"

namespace kcs {

struct Migration {
  int version;
  std::string name, sql;
};

class Migrations {
 public:
  // The built-in files, by version.
  static const std::vector<Migration>& all();
  // Applies what `conn` lacks; false with `error` when a file fails or the
  // database is newer than this program. `postgresql` takes PostgreSQL's
  // advisory lock so that processes starting together wait for each other.
  static bool apply(SqlConnection& conn, bool postgresql, std::string& error);
};

}  // namespace kcs
