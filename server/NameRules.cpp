/*
 * Decides whether a display name is acceptable by decoding it to code points and testing each one.
 * Working on code points makes the length limit count characters and not bytes, and lets the range
 * tests use Unicode values directly. problem() returns the reason for the first fault it meets.
 */
#include "server/NameRules.h"

#include <cstdint>
#include <vector>

namespace kcs {

namespace {

// The code points of `s`, or nothing when it is not valid UTF-8 (overlong
// forms and surrogates included).
std::optional<std::vector<char32_t>> decode(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of bytes that follow; a stray continuation byte or
    // a lead of 0xF8 and up gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    // The mask keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and the next byte makes
    // it (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c >> 6) != 2) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest value that needs each length; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that draw nothing or change how the text around them draws.
bool invisible(char32_t c) {
  // Both ends are included. The zero-width joiner (200D) and the variation selectors (FE00 to
  // FE0F) are here, so emoji built with them are refused.
  static const std::pair<char32_t, char32_t> ranges[] = {
      {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},  {0x180B, 0x180F},
      {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},  {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
  for (const auto& [lo, hi] : ranges)
    if (c >= lo && c <= hi) return true;
  return false;
}

bool other_space(char32_t c) {
  return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool private_or_nonchar(char32_t c) {
  // The last test matches the final two code points of each plane, such as 0x1FFFE and 0x1FFFF.
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

}  // namespace

std::optional<std::string> NameRules::problem(std::string_view name) {
  const auto cps = decode(name);
  if (!cps) return "name is not valid UTF-8";
  if (cps->empty()) return "name is empty";
  if (cps->size() > max_characters) return "name is longer than " + std::to_string(max_characters) + " characters";
  for (std::size_t i = 0; i < cps->size(); ++i) {
    const char32_t c = (*cps)[i];
    if (control(c) || invisible(c)) return "name has a control or invisible character";
    if (other_space(c)) return "name has a space other than the plain space";
    if (private_or_nonchar(c)) return "name has a private-use character or a noncharacter";
    if (c == ' ' && (i == 0 || i + 1 == cps->size())) return "name starts or ends with a space";
    // i is at least 1 here, since a space at 0 has returned on the line before.
    if (c == ' ' && (*cps)[i - 1] == ' ') return "name has two spaces in a row";
  }
  return std::nullopt;
}

std::string NameRules::generated(long number) { return "Rider " + std::to_string(number); }

}  // namespace kcs
