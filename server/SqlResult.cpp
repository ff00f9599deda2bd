/*
 * Reads single cells of a result by type, so callers need not know which number type the database
 * returned. A row or column out of range throws from at().
 */
#include "server/SqlResult.h"

namespace kcs {

bool SqlResult::null(std::size_t row, std::size_t col) const {
  return std::holds_alternative<std::monostate>(rows.at(row).at(col));
}

std::int64_t SqlResult::integer(std::size_t row, std::size_t col) const {
  const SqlValue& v = rows.at(row).at(col);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // The fraction is dropped toward zero: 2.9 reads as 2 and -2.9 as -2.
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  return 0;
}

double SqlResult::real(std::size_t row, std::size_t col) const {
  const SqlValue& v = rows.at(row).at(col);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  return 0;
}

std::string SqlResult::text(std::size_t row, std::size_t col) const {
  const SqlValue& v = rows.at(row).at(col);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace kcs
