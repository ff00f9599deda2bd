// JsonText: a text is parsed when it is JSON nested at most 64 levels, and
// refused with the same message whether or not its quick depth count lets the
// parse skip the separate check.
#include "platform/core/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace test {
namespace {

std::string nested(int levels, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

const std::string too_deep = "nested deeper than 64 levels";
const std::string invalid = "not valid JSON";

TEST(JsonText, RefusesWhatTheCheckRefusesWhicheverPathReadsIt) {
  const std::string brackets(70, '[');
  struct Case {
    const char* what;
    std::string text;
    std::string why;
    // The check alone skips comments, which the parse refuses.
    bool comment = false;
  };
  const Case cases[] = {
      {"shallow object", R"({"a": [1, {"b": "c"}], "d": true})", ""},
      {"64 levels", nested(64), ""},
      {"65 levels", nested(65), too_deep},
      {"65 levels, then garbage", nested(65) + "]]", too_deep},
      {"broken before it gets deep", "[1,,]" + nested(70), invalid},
      {"deep brackets inside a string", "[\"" + brackets + "\"]", ""},
      {"an escaped quote keeps the string open", "[\"a\\\"" + brackets + "\"]", ""},
      {"an escaped backslash ends before the quote", "[\"a\\\\\"," + nested(65) + "]", too_deep},
      {"a comment hides a quote before deep brackets", "/* \" */ " + nested(65) + " /* \" */", too_deep},
      {"a comment in a shallow text", "[1] // done", invalid, true},
      {"empty", "", invalid},
      {"closed more than opened", "]]" + nested(3), invalid},
      {"trailing text", "[1] [2]", invalid},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json out = {{"kept", 1}};
    EXPECT_EQ(eng::parse_json_text(c.text, out), c.why) << c.what;
    if (c.why.empty()) {
      EXPECT_EQ(out, nlohmann::ordered_json::parse(c.text)) << c.what;
    } else if (!c.comment) {
      EXPECT_EQ(out, (nlohmann::ordered_json{{"kept", 1}})) << c.what << ": a refused text leaves the value as it was";
    }
    EXPECT_EQ(eng::check_json_text(c.text), c.comment ? "" : c.why) << c.what << ": the check alone";
  }
}

}  // namespace
}  // namespace test
