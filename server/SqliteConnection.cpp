/*
 * Runs SQL with numbered parameters on one SQLite handle and turns its values and error codes into
 * the types of SqlConnection. run() takes a statement from prepared(), which keeps each text it
 * has compiled, then binds, steps and resets it. A failure leaves its text in error_, which stays
 * there until the next failure. A successful begin() needs a commit() or rollback() on the same
 * thread, because a write transaction holds the writer mutex in between.
 */
#include "server/SqliteConnection.h"

#include <sqlite3.h>

namespace kcs {

namespace {
constexpr int busy_ms = 5000;

// SQLite's numbered parameters are ?N where PostgreSQL's are $N.
std::string sqlite_params(const std::string& sql) {
  std::string out = sql;
  for (char& c : out)
    if (c == '$') c = '?';
  return out;
}

// Text and blobs both take the default branch. The byte count is read after the text call, so it
// measures the converted text and keeps embedded zero bytes.
SqlValue column(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_NULL: return std::monostate{};
    default: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    }
  }
}

int bind(sqlite3_stmt* st, int at, const SqlValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return sqlite3_bind_int64(st, at, *i);
  if (const auto* d = std::get_if<double>(&v)) return sqlite3_bind_double(st, at, *d);
  if (const auto* s = std::get_if<std::string>(&v))
    return sqlite3_bind_text64(st, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return sqlite3_bind_null(st, at);
}
}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, std::shared_ptr<std::mutex> writer,
                                                         std::string& error) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A failed open can still hand back a handle, which has to be closed; closing null does
    // nothing.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busy_ms);
  std::unique_ptr<SqliteConnection> c(new SqliteConnection(db, std::move(writer)));
  SqlResult mode;
  if (c->run("PRAGMA journal_mode=WAL", {}, mode) != SqlStatus::ok || mode.text(0, 0) != "wal" ||
      !c->script("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-8192; "
                 "PRAGMA mmap_size=1073741824;")) {
    error = "cannot open the database " + path + " in WAL mode (" + c->error_code() + ")";
    return nullptr;
  }
  return c;
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses to close a handle that still has any.
  for (auto& [sql, st] : statements_) sqlite3_finalize(st);
  sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::prepared(const std::string& sql) {
  // The key is the caller's text, before $ becomes ?. Values belong in the parameters, since each
  // distinct text stays compiled until the connection closes.
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  const std::string text = sqlite_params(sql);
  if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
      SQLITE_OK) {
    error_ = sqlite3_errstr(sqlite3_extended_errcode(db_));
    sqlite3_finalize(st);
    return nullptr;
  }
  statements_.emplace(sql, st);
  return st;
}

SqlStatus SqliteConnection::status_of(int code) {
  error_ = sqlite3_errstr(code);
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY. Uniqueness
  // needs the full code, as the primary one also covers foreign keys.
  const int primary = code & 0xFF;
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) return SqlStatus::conflict;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return SqlStatus::retry;
  return SqlStatus::failed;
}

SqlStatus SqliteConnection::run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out) {
  out = {};
  sqlite3_stmt* st = prepared(sql);
  if (!st) return SqlStatus::failed;
  sqlite3_reset(st);
  // A reset keeps old bindings; clearing them makes a parameter left out NULL instead of the last
  // run's value.
  sqlite3_clear_bindings(st);
  for (std::size_t i = 0; i < params.size(); ++i)
    if (bind(st, static_cast<int>(i) + 1, params[i]) != SQLITE_OK) return status_of(sqlite3_extended_errcode(db_));
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<SqlValue> row;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) row.push_back(column(st, i));
    out.rows.push_back(std::move(row));
  }
  // Read before the reset, which sets the connection's error code itself.
  const int ext = sqlite3_extended_errcode(db_);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return status_of(ext);
  out.changed = sqlite3_changes64(db_);
  return SqlStatus::ok;
}

bool SqliteConnection::script(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error_ = sqlite3_errstr(sqlite3_extended_errcode(db_));
  return false;
}

bool SqliteConnection::begin(bool write) {
  if (write) writing_ = std::unique_lock<std::mutex>(*writer_);
  if (script(write ? "BEGIN IMMEDIATE" : "BEGIN")) return true;
  end_transaction();
  return false;
}

bool SqliteConnection::commit() {
  const bool ok = script("COMMIT");
  // A busy COMMIT leaves the transaction open, so it is rolled back before the mutex is released.
  if (!ok) script("ROLLBACK");
  end_transaction();
  return ok;
}

void SqliteConnection::rollback() {
  script("ROLLBACK");
  end_transaction();
}

void SqliteConnection::end_transaction() {
  // Read transactions never took the mutex, and unlocking a lock that is not owned throws.
  if (writing_.owns_lock()) writing_.unlock();
}

}  // namespace kcs
