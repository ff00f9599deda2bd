// Secrets: random tokens and codes from the system's generator, their SHA-256
// (the only form the database keeps) and a comparison in constant time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kcs {

class Secrets {
 public:
  // `bytes` random bytes as lower-case hex; nothing when the generator fails.
  static std::optional<std::string> random_hex(std::size_t bytes);
  // `length` characters drawn uniformly from `alphabet` (at most 256 of them).
  static std::optional<std::string> random_text(std::size_t length, std::string_view alphabet);
  // A uniform integer in [low, high].
  static std::optional<long> random_between(long low, long high);
  static std::string sha256_hex(std::string_view text);
  static bool equal(std::string_view a, std::string_view b);
};

}  // namespace kcs
