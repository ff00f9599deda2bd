#include "platform/render/PictureBudget.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace eng {
namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The rasteriser's reading of a document, which the checks below follow
// exactly where it matters: a tag runs from a '<' to the next '>', whatever
// quotes lie between; its name runs to the first white space; an attribute's
// name runs to white space or '=', its value from the next quote to the same
// quote again. Only "svg" start tags are kept, with their attributes.
// A tag left open at the end is not read at all.
struct SvgTag {
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
};
struct SvgTags {
  std::vector<SvgTag> tags;
  bool svg_first = false;  // whether the first start tag is an "svg" one
};

SvgTags svg_tags(std::string_view text) {
  SvgTags found;
  bool first = true;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    i = close + 1;
    std::size_t k = 0;
    while (k < tag.size() && space(tag[k])) ++k;
    if (k >= tag.size() || tag[k] == '/' || tag[k] == '?' || tag[k] == '!') continue;
    const std::size_t name_end = static_cast<std::size_t>(
        std::find_if(tag.begin() + static_cast<std::ptrdiff_t>(k), tag.end(), space) - tag.begin());
    const bool svg = tag.substr(k, name_end - k) == "svg";
    if (first) found.svg_first = svg;
    first = false;
    if (!svg) continue;
    SvgTag t;
    for (k = name_end; k < tag.size();) {
      while (k < tag.size() && space(tag[k])) ++k;
      const std::size_t name_at = k;
      while (k < tag.size() && !space(tag[k]) && tag[k] != '=') ++k;
      const std::string_view name = tag.substr(name_at, k - name_at);
      while (k < tag.size() && tag[k] != '"' && tag[k] != '\'') ++k;
      if (k >= tag.size()) break;
      const std::size_t value_end = tag.find(tag[k], k + 1);
      const std::size_t stop = value_end == std::string_view::npos ? tag.size() : value_end;
      t.attributes.emplace_back(name, tag.substr(k + 1, stop - k - 1));
      k = stop + 1;
    }
    found.tags.push_back(std::move(t));
  }
  return found;
}

// A number as the rasteriser reads one: a sign, digits, a fraction, an
// exponent (an 'e' not starting "em" or "ex"), no white space before it. The
// length read goes to `used`; nullopt when no digit was read.
std::optional<double> number(std::string_view text, std::size_t& used) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t first_digit = i;
  while (i < text.size() && digit(text[i])) ++i;
  bool digits = i > first_digit;
  if (i < text.size() && text[i] == '.') {
    const std::size_t after = ++i;
    while (i < text.size() && digit(text[i])) ++i;
    digits = digits || i > after;
  }
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E') &&
      !(i + 1 < text.size() && (text[i + 1] == 'm' || text[i + 1] == 'x'))) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    const std::size_t exp_digits = e;
    while (e < text.size() && digit(text[e])) ++e;
    if (e > exp_digits) i = e;
  }
  used = i;
  std::string_view n = text.substr(0, i);
  if (n.starts_with('+')) n.remove_prefix(1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
  if (ec != std::errc() || ptr != n.data() + n.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A width or height the rasteriser takes as a positive size: a number within
// the field limit and a unit that is not a percentage (of nothing, at the root).
bool positive_length(std::string_view value) {
  std::size_t used = 0;
  const auto v = number(value, used);
  return v && *v > 0 && *v <= 1e6 && value.substr(used).find('%') == std::string_view::npos;
}

// A viewBox of four plain numbers apart by spaces or commas, of positive size.
bool positive_box(std::string_view value) {
  double b[4] = {};
  std::size_t i = 0;
  for (double& n : b) {
    while (i < value.size() && (space(value[i]) || value[i] == ',')) ++i;
    std::size_t used = 0;
    const auto v = number(value.substr(i), used);
    if (!v) return false;
    n = *v;
    i += used;
  }
  while (i < value.size() && space(value[i])) ++i;
  return i == value.size() && b[2] > 0 && b[3] > 0 && b[2] <= 1e6 && b[3] <= 1e6;
}

}  // namespace

std::string PictureBudget::check_vector(std::string_view text) {
  if (text.size() > max_vector_bytes) return "the SVG is larger than " + std::to_string(max_vector_bytes) + " bytes";
  if (elements(text) > max_vector_elements)
    return "the SVG has more than " + std::to_string(max_vector_elements) + " elements";
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < text.size() && space(text[i])) ++i;
  if (i >= text.size() || text[i] != '<') return "not SVG text";
  if (text.find('\0') != std::string_view::npos) return "not SVG text (it holds NUL bytes)";
  const SvgTags found = svg_tags(text);
  const auto& tags = found.tags;
  if (tags.empty()) return "no <svg> element";
  if (!found.svg_first) return "the first element is not <svg>";
  if (tags.size() > 1) return "more than one <svg> element";
  // The last of a repeated attribute is the one that counts.
  std::optional<std::string_view> width, height, box;
  if (tags[0].attributes.size() > max_svg_attributes) return "the <svg> element has too many attributes";
  for (const auto& [name, value] : tags[0].attributes) {
    if (name == "width") width = value;
    if (name == "height") height = value;
    if (name == "viewBox") box = value;
  }
  if ((width && !positive_length(*width)) || (height && !positive_length(*height)))
    return "the SVG's width and height must be positive";
  if (box && !positive_box(*box)) return "the SVG's viewBox must have a positive size";
  if ((!width || !height) && !box) return "the SVG has no size (width and height, or a viewBox)";
  return {};
}

std::size_t PictureBudget::elements(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
}

bool PictureBudget::heavy(std::size_t elements, int w, int h) {
  return static_cast<double>(elements) * w * h > heavy_raster_work;
}

std::string PictureBudget::check_trials(double t1, double p1, double t2, double p2, double pixels) {
  // A part that grows with the pixels, read off the two trials, and one that
  // does not (never less than nothing).
  const double per_pixel = p2 > p1 ? std::max(0.0, (t2 - t1) / (p2 - p1)) : t2 / std::max(p2, 1.0);
  const double fixed = std::max(0.0, t2 - per_pixel * p2);
  const double whole = fixed + per_pixel * pixels;
  if (whole <= max_raster_seconds) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf, "the SVG would take about %.0f s to rasterise at %.0f pixels (at most %.0f s)", whole,
                pixels, max_raster_seconds);
  return buf;
}

std::string PictureBudget::check_bitmap(std::string_view bytes) {
  if (bytes.size() > max_bitmap_bytes)
    return "the picture is larger than " + std::to_string(max_bitmap_bytes) + " bytes";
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
