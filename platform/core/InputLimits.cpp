/*
 * Parses numbers within inclusive limits and makes text printable on one line. The parsers accept
 * only a fully consumed string and leave `out` untouched on failure.
 */
#include "platform/core/InputLimits.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace eng {

bool parse_number(std::string_view text, double lo, double hi, double& out) {
  if (text.empty()) return false;
  double v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // "12x" fails because parsing stops at the x. NaN needs the isfinite test, as it would pass both
  // range comparisons.
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_whole(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (text.empty()) return false;
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool within(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

std::string printable(std::string_view text, std::size_t max) {
  std::string out;
  out.reserve(std::min(text.size(), max) + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Counts input bytes, not escaped output: with max 3, "abcd" gives "abc..." and "abc" stays
    // whole.
    if (i == max) {
      out += "...";
      break;
    }
    // Where char is signed, bytes from 0x80 up would be negative and get escaped as control
    // characters.
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace eng
