// Transaction: the statements of one store operation on one connection. The
// first database error is kept, so the operation can stop at once and the
// store can tell a transaction worth running again (busy, deadlock, a unique
// key taken meanwhile) from a failure.
#pragma once

#include <string>
#include <vector>

#include "server/SqlConnection.h"

namespace kcs {

class Transaction {
 public:
  explicit Transaction(SqlConnection& conn) : conn_(conn) {}

  // False (and the error kept) when the statement failed.
  bool run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out);
  bool run(const std::string& sql, const std::vector<SqlValue>& params);
  SqlStatus error() const { return error_; }

 private:
  SqlConnection& conn_;
  SqlStatus error_ = SqlStatus::ok;
};

}  // namespace kcs
