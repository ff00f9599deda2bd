/*
 * Checks JSON text for validity and nesting without building a document, and forwards file reading
 * to DataFile. The full check drives the library's event parser with a handler that ignores values
 * and follows only the brackets. The quick count scans the characters once and leaves validity to
 * the parser.
 */
#include "platform/core/JsonText.h"

#include <algorithm>

#include "platform/core/DataFile.h"

namespace eng {
namespace {

// Counts nesting while the parser reads; stops it at the first level too deep.
struct DepthCount : nlohmann::json_sax<nlohmann::json> {
  int depth = 0;
  bool too_deep = false;

  bool open() {
    // Counts before comparing: with the limit at 64, the 64th open bracket passes and the 65th
    // returns false, which ends the parse.
    if (++depth > max_json_depth) too_deep = true;
    return !too_deep;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::string check_json_text(std::string_view text) {
  DepthCount count;
  // The last two arguments refuse text left over after the document and skip comments.
  const bool ok = nlohmann::json::sax_parse(text, &count, nlohmann::json::input_format_t::json, true, true);
  // Tested before `ok`, since stopping at the depth limit also makes sax_parse return false and
  // would otherwise be reported as invalid JSON.
  if (count.too_deep) return "nested deeper than " + std::to_string(max_json_depth) + " levels";
  if (!ok) return "not valid JSON";
  return {};
}

int json_bracket_depth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // For `[{}]` the depth runs 1, 2, 1, 0 and the result is 2; the kinds of bracket are not
      // matched against each other.
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '/') {
      return -1;
    }
  }
  return deepest;
}

int read_regular_file(const std::filesystem::path& path, std::string& out, std::size_t max_size) {
  return DataFile::read(path, out, max_size, DataFile::Links::follow);
}

std::string read_error_text(int error, std::size_t max_size) { return DataFile::error_text(error, max_size); }

}  // namespace eng
