// NameRules: what a display name may hold (length, characters), and the name a
// new player starts with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kcs {

class NameRules {
 public:
  static constexpr std::size_t max_characters = 24;

  // Why `name` is refused, or nothing when it is a good name.
  static std::optional<std::string> problem(std::string_view name);
  // "Rider 4821".
  static std::string generated(long number);
};

}  // namespace kcs
