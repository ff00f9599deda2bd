// PgConnection: a connection to a PostgreSQL database through libpq, for
// several server processes sharing one database. Statements are prepared once
// per connection and run with their parameters bound (sent apart from the
// text). Write transactions run at READ COMMITTED and lock the rows they
// change; read transactions see one snapshot (REPEATABLE READ, READ ONLY).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqlConnection.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kcs {

class PgConnection : public SqlConnection {
 public:
  // Nothing when the database cannot be reached (`error` says why, without the
  // password).
  static std::unique_ptr<PgConnection> open(const std::string& url, std::string& error);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  SqlStatus run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out) override;
  bool script(const std::string& sql) override;
  bool begin(bool write) override;
  bool commit() override;
  void rollback() override;
  bool alive() const override;
  std::string error_code() const override { return error_; }

 private:
  explicit PgConnection(PGconn* conn) : conn_(conn) {}
  const std::string* prepared(const std::string& sql, int params);
  SqlStatus status_of(PGresult* res);

  PGconn* conn_;
  std::unordered_map<std::string, std::string> statements_;  // text -> prepared name
  std::string error_;
};

}  // namespace kcs
