#include "platform/render/PictureBudget.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace eng {
namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of `name` in the attributes of one tag, if it is there.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !space(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && space(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const std::size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, end - i - 1);
  }
  return std::nullopt;
}

// The numbers at the front of `text` (separated by spaces or commas), at most `n`.
std::size_t numbers(std::string_view text, double* out, std::size_t n) {
  std::size_t count = 0, i = 0;
  while (count < n) {
    while (i < text.size() && (space(text[i]) || text[i] == ',')) ++i;
    const char* first = text.data() + i;
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), out[count]);
    if (ec != std::errc() || !std::isfinite(out[count])) break;
    i += static_cast<std::size_t>(ptr - first);
    ++count;
  }
  return count;
}

// Whether a width or height attribute gives a positive length (units aside).
bool positive_length(std::string_view value) {
  double v = 0;
  return numbers(value, &v, 1) == 1 && v > 0;
}

}  // namespace

std::string PictureBudget::check_vector(std::string_view text) {
  if (text.size() > max_vector_bytes)
    return "the SVG is larger than " + std::to_string(max_vector_bytes) + " bytes";
  if (std::count(text.begin(), text.end(), '<') > static_cast<std::ptrdiff_t>(max_vector_elements))
    return "the SVG has more than " + std::to_string(max_vector_elements) + " elements";
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < text.size() && space(text[i])) ++i;
  if (i >= text.size() || text[i] != '<') return "not SVG text";
  const std::size_t open = text.find("<svg", i);
  if (open == std::string_view::npos || (open + 4 < text.size() && !space(text[open + 4]) && text[open + 4] != '>'))
    return "no <svg> element";
  const std::size_t close = text.find('>', open);
  if (close == std::string_view::npos) return "the <svg> element is not closed";
  const std::string_view tag = text.substr(open, close - open);
  const auto width = attribute(tag, "width"), height = attribute(tag, "height"), box = attribute(tag, "viewBox");
  if ((width && !positive_length(*width)) || (height && !positive_length(*height)))
    return "the SVG's width and height must be positive";
  double b[4] = {};
  if (box && (numbers(*box, b, 4) != 4 || b[2] <= 0 || b[3] <= 0)) return "the SVG's viewBox must have a positive size";
  if ((!width || !height) && !box) return "the SVG has no size (width and height, or a viewBox)";
  return {};
}

std::string PictureBudget::check_bitmap(std::string_view bytes) {
  if (bytes.size() > max_bitmap_bytes) return "the picture is larger than " + std::to_string(max_bitmap_bytes) + " bytes";
  constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
  // The signature, then the IHDR chunk: its length, its name, width and height.
  if (bytes.size() < 24 || !bytes.starts_with(signature) || bytes.substr(12, 4) != "IHDR") return "not a PNG picture";
  const auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  const std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > max_bitmap_side || h > max_bitmap_side)
    return "the PNG is " + std::to_string(w) + "x" + std::to_string(h) + " pixels (at most " +
           std::to_string(max_bitmap_side) + " a side)";
  return {};
}

}  // namespace eng
