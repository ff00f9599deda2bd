// SqlConnection: one connection to the database as the store uses it:
// statements written once for both databases, with parameters $1, $2, ...
// always bound, never spliced into the text; write transactions; and scripts
// (the migrations). Used by one thread at a time.
//
// Errors are kept as a short code (SQLite's error name, PostgreSQL's SQLSTATE)
// that names no statement and no value, so it may be logged.
#pragma once

#include <string>
#include <vector>

#include "server/SqlResult.h"

namespace kcs {

enum class SqlStatus {
  ok,
  conflict,  // a unique key would be broken
  retry,     // busy, a deadlock or a serialization failure: run the transaction again
  failed,
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual SqlStatus run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out) = 0;
  // Statements without parameters, separated by semicolons.
  virtual bool script(const std::string& sql) = 0;
  // A transaction that will write (taking the database's write lock where it
  // has one), or one that only reads, from one snapshot.
  virtual bool begin(bool write) = 0;
  virtual bool commit() = 0;
  virtual void rollback() = 0;
  // Whether the connection still works (a broken one is not given out again).
  virtual bool alive() const = 0;
  virtual std::string error_code() const = 0;
};

}  // namespace kcs
