// SqlResult: the rows a statement gave (each value null, an integer, a real or
// text) and how many rows it changed.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kcs {

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

class SqlResult {
 public:
  std::vector<std::vector<SqlValue>> rows;
  std::int64_t changed = 0;

  bool empty() const { return rows.empty(); }
  bool null(std::size_t row, std::size_t col) const;
  // Integers and reals read as either; null and text read as 0 and "".
  std::int64_t integer(std::size_t row, std::size_t col) const;
  double real(std::size_t row, std::size_t col) const;
  std::string text(std::size_t row, std::size_t col) const;
};

}  // namespace kcs
