/*
 * Runs SQL on one PostgreSQL connection through libpq. run() prepares each statement once, sends
 * the parameters as text and turns the answer into SqlValue rows; script() sends plain SQL and
 * also carries begin and rollback. Failures go through status_of(), which keeps the SQLSTATE in
 * error_ and sorts out the ones a caller can act on. Each PGresult is cleared by the method that
 * got it, so anything needed from it is copied first.
 */
#include "server/PgConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kcs {

namespace {
// Type ids of pg_type that the store's columns come back as.
constexpr Oid bool_oid = 16, int8_oid = 20, int2_oid = 21, int4_oid = 23, float4_oid = 700, float8_oid = 701,
              numeric_oid = 1700;

SqlValue value_of(PGresult* res, int row, int col) {
  if (PQgetisnull(res, row, col)) return std::monostate{};
  const char* text = PQgetvalue(res, row, col);
  const std::string s(text, static_cast<std::size_t>(PQgetlength(res, row, col)));
  switch (PQftype(res, col)) {
    case bool_oid: return std::int64_t{s == "t" ? 1 : 0};
    case int2_oid:
    case int4_oid:
    case int8_oid: return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
    // A numeric may hold a whole number, as the sum of a BIGINT column does, so the text decides:
    // "42" becomes an integer and "42.5" a double.
    case numeric_oid:
      if (s.find_first_of(".eE") == std::string::npos)
        return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
      return std::strtod(text, nullptr);
    case float4_oid:
    case float8_oid: return std::strtod(text, nullptr);
    default: return s;
  }
}

std::string param_text(const SqlValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[32];
    // Seventeen significant digits are enough for a double to come back unchanged; 0.1 is sent as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  // Null ends up here as an empty text; run() tells it from an empty string by passing a null
  // pointer.
  return {};
}
}  // namespace

std::unique_ptr<PgConnection> PgConnection::open(const std::string& url, std::string& error) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string why = conn ? PQerrorMessage(conn) : "out of memory";
    for (char& c : why)
      if (c == '\n' || c == '\t') c = ' ';  // one line
    while (!why.empty() && why.back() == ' ') why.pop_back();
    error = "cannot connect to the PostgreSQL database: " + why;
    // libpq needs PQfinish even after a failed connection, and it accepts null.
    PQfinish(conn);
    return nullptr;
  }
  // From here on c owns the connection, so the early return below closes it as well.
  std::unique_ptr<PgConnection> c(new PgConnection(conn));
  // Silences notices, such as the one CREATE TABLE IF NOT EXISTS gives when the table is there.
  if (!c->script("SET client_min_messages = warning")) {
    error = "cannot set up the PostgreSQL connection (" + c->error_code() + ")";
    return nullptr;
  }
  return c;
}

PgConnection::~PgConnection() { PQfinish(conn_); }

// Reports the state libpq last saw; nothing is sent to the server.
bool PgConnection::alive() const { return PQstatus(conn_) == CONNECTION_OK; }

// res may be null. The code is copied into error_, as state points into res and the caller clears
// that next.
SqlStatus PgConnection::status_of(PGresult* res) {
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  error_ = state ? state : (alive() ? "no SQLSTATE" : "connection lost");
  const std::string code = state ? state : "";
  // 23505 is a unique violation; 40001 and 40P01 are a serialization failure and a deadlock, after
  // which the whole transaction can be run again.
  if (code == "23505") return SqlStatus::conflict;
  if (code == "40001" || code == "40P01") return SqlStatus::retry;
  return SqlStatus::failed;
}

// Cached by the SQL text, so values belong in params: SQL with values written into it would add a
// new statement for each value. A failed prepare is not cached and is tried again on the next
// call.
const std::string* PgConnection::prepared(const std::string& sql, int params) {
  if (auto it = statements_.find(sql); it != statements_.end()) return &it->second;
  const std::string name = "kcs" + std::to_string(statements_.size() + 1);
  PGresult* res = PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr);
  const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
  if (!ok) status_of(res);
  PQclear(res);
  if (!ok) return nullptr;
  return &statements_.emplace(sql, name).first->second;
}

SqlStatus PgConnection::run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out) {
  out = {};
  const std::string* name = prepared(sql, static_cast<int>(params.size()));
  if (!name) return SqlStatus::failed;
  std::vector<std::string> texts;
  std::vector<const char*> values;
  texts.reserve(params.size());
  // All texts are complete before any c_str() is taken, since a growing vector would move short
  // strings and leave the pointers dangling.
  for (const SqlValue& v : params) texts.push_back(param_text(v));
  for (std::size_t i = 0; i < params.size(); ++i)
    values.push_back(std::holds_alternative<std::monostate>(params[i]) ? nullptr : texts[i].c_str());
  PGresult* res =
      PQexecPrepared(conn_, name->c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
  const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
    const SqlStatus s = status_of(res);
    PQclear(res);
    return s;
  }
  const int rows = PQntuples(res), cols = PQnfields(res);
  for (int r = 0; r < rows; ++r) {
    std::vector<SqlValue> row;
    for (int c = 0; c < cols; ++c) row.push_back(value_of(res, r, c));
    out.rows.push_back(std::move(row));
  }
  const char* changed = PQcmdTuples(res);
  // The count is an empty string for commands that have none, and out.changed then keeps its
  // initial value.
  if (changed && *changed) std::from_chars(changed, changed + std::char_traits<char>::length(changed), out.changed);
  PQclear(res);
  return SqlStatus::ok;
}

bool PgConnection::script(const std::string& sql) {
  PGresult* res = PQexec(conn_, sql.c_str());
  const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  if (!ok) status_of(res);
  PQclear(res);
  return ok;
}

// Reading uses one snapshot for the whole transaction, so several queries agree with each other;
// writing uses the server's default isolation.
bool PgConnection::begin(bool write) {
  return script(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

// False also when the server rolled back instead; that answer has no SQLSTATE, so error_ then says
// so.
bool PgConnection::commit() {
  // A failed transaction's COMMIT answers ROLLBACK without an error: read the tag.
  PGresult* res = PQexec(conn_, "COMMIT");
  const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK && std::string(PQcmdStatus(res)) == "COMMIT";
  if (!ok) status_of(res);
  PQclear(res);
  return ok;
}

// Without an open transaction PostgreSQL only warns, so calling this after a failed commit does no
// harm.
void PgConnection::rollback() { script("ROLLBACK"); }

}  // namespace kcs
