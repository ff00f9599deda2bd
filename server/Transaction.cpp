/*
 * Passes statements to the connection until one fails; later calls then return false without
 * running, so the first error stays.
 */
#include "server/Transaction.h"

namespace kcs {

bool Transaction::run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out) {
  if (error_ != SqlStatus::ok) return false;
  error_ = conn_.run(sql, params, out);
  return error_ == SqlStatus::ok;
}

bool Transaction::run(const std::string& sql, const std::vector<SqlValue>& params) {
  SqlResult ignored;
  return run(sql, params, ignored);
}

}  // namespace kcs
