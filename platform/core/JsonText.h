// JsonText: JSON from outside the program (scene files, configuration,
// recordings, the window's place, the game-services file), read with a bound
// on nesting. The nesting is counted by the parser's event interface before
// any document is built, so a file of a hundred thousand nested arrays is
// refused with a message instead of overflowing the stack in the library's
// recursive copy and destructor.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace eng {

// Deeper than this is refused; the deepest file of the game nests about a
// dozen levels.
inline constexpr int max_json_depth = 64;
// Larger files are refused unread.
inline constexpr std::size_t max_json_file_size = 16 << 20;

// Empty when `text` is JSON nested at most `max_json_depth` levels, else why not
// ("not valid JSON" or "nested deeper than 64 levels").
std::string check_json_text(std::string_view text);

// The deepest nesting of brackets outside strings, counted in one quick pass
// without parsing; -1 when a '/' stands outside a string (a comment, which
// check_json_text skips). Over the part of a text that is valid JSON it
// counts as the parser does, so a text of at most `max_json_depth` is never
// refused as too deep.
int json_bracket_depth(std::string_view text);

// Parses `text` into `out` after check_json_text; empty, or why it was refused.
template <class Json>
std::string parse_json_text(std::string_view text, Json& out) {
  // A shallow text without comments is valid exactly when it parses: the
  // check's own pass over it is not needed.
  if (const int depth = json_bracket_depth(text); depth >= 0 && depth <= max_json_depth) {
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return "not valid JSON";
    out = std::move(parsed);
    return {};
  }
  if (std::string why = check_json_text(text); !why.empty()) return why;
  out = Json::parse(text, nullptr, false);
  if (out.is_discarded()) return "not valid JSON";
  return {};
}

// Reads a whole regular file, opened without blocking (a FIFO or a device is
// refused, not waited on), at most `max_size` bytes. Returns 0, or the errno
// of the failure: ENOENT, EISDIR for anything that is not a regular file,
// EFBIG when larger than `max_size`.
int read_regular_file(const std::filesystem::path& path, std::string& out, std::size_t max_size);

// A short text for the errno of read_regular_file ("not a regular file",
// "larger than ... bytes", or the system's text).
std::string read_error_text(int error, std::size_t max_size);

}  // namespace eng
