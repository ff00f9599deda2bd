/*
 * Brings a database up to the newest built-in schema version. apply() first makes sure that the
 * bookkeeping table exists, then reads the highest recorded version and hands each later migration
 * to apply_one(), which runs it in a transaction of its own. A failure stops the run, and the
 * migrations committed before it stay applied.
 */
#include "server/Migrations.h"

#include "server/Clock.h"

namespace kcs {

namespace {
const char* const create_table =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "applied_at BIGINT NOT NULL)";
const char* const advisory_lock = "SELECT pg_advisory_xact_lock(87870001)";

// The advisory lock belongs to the transaction, so begin must come first, and commit or rollback
// releases it.
bool lock(SqlConnection& conn, bool postgresql) {
  SqlResult r;
  return conn.begin(true) && (!postgresql || conn.run(advisory_lock, {}, r) == SqlStatus::ok);
}

// The highest version applied, or -1 when it cannot be read.
int applied(SqlConnection& conn) {
  SqlResult r;
  if (conn.run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {}, r) != SqlStatus::ok || r.empty())
    return -1;
  return static_cast<int>(r.integer(0, 0));
}

bool apply_one(SqlConnection& conn, const Migration& m, bool postgresql, std::string& error) {
  if (!lock(conn, postgresql)) {
    error = "cannot lock the database to migrate it (" + conn.error_code() + ")";
    return false;
  }
  // Read again under the lock, because the version that apply() saw may be out of date by now.
  if (applied(conn) >= m.version) {
    conn.rollback();  // another process did it meanwhile
    return true;
  }
  SqlResult r;
  const std::vector<SqlValue> row = {std::int64_t{m.version}, m.name, Clock().now_us()};
  // The script and its row commit together, so a version is recorded only if its changes were
  // made.
  if (!conn.script(m.sql) ||
      conn.run("INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)", row, r) !=
          SqlStatus::ok ||
      !conn.commit()) {
    // The message is built before the rollback, which could fail too and replace the error code.
    error = "migration " + std::to_string(m.version) + " (" + m.name + ") failed (" + conn.error_code() + ")";
    conn.rollback();
    return false;
  }
  return true;
}
}  // namespace

bool Migrations::apply(SqlConnection& conn, bool postgresql, std::string& error) {
  if (!lock(conn, postgresql) || !conn.script(create_table) || !conn.commit()) {
    error = "cannot prepare the database's migration table (" + conn.error_code() + ")";
    conn.rollback();
    return false;
  }
  const int at = applied(conn);
  if (at < 0) {
    error = "cannot read the database's migrations (" + conn.error_code() + ")";
    return false;
  }
  // Relies on all() being sorted by version, so that back() is the newest.
  if (!all().empty() && at > all().back().version) {
    error = "the database is at schema version " + std::to_string(at) + ", newer than this server's " +
            std::to_string(all().back().version);
    return false;
  }
  // With the database at 3 and files 1 to 5, this applies 4 and then 5.
  for (const Migration& m : all())
    if (m.version > at && !apply_one(conn, m, postgresql, error)) return false;
  return true;
}

}  // namespace kcs
