/*
 * Splits a text such as Shop.buy(3) into class name, operation and optional argument, or returns
 * an error text.
 */
#include "platform/core/ClickAction.h"

#include <cctype>

namespace eng {
namespace {

bool is_name(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

std::string ClickAction::parse(const std::string& text, ClickAction& out) {
  // Emptied first, so a failed parse does not leave an earlier action in out.
  out = ClickAction{};
  const auto dot = text.find('.');
  if (dot == std::string::npos) return "expected Class.operation, got \"" + text + "\"";
  std::string cls = text.substr(0, dot);
  std::string rest = text.substr(dot + 1);
  std::string arg;
  bool has_arg = false;
  if (const auto open = rest.find('('); open != std::string::npos) {
    if (rest.back() != ')') return "unclosed argument in \"" + text + "\"";
    // For "buy(3)" open is 3 and the size 6, so one character is taken. "buy()" gives an empty
    // argument that still counts as present.
    arg = rest.substr(open + 1, rest.size() - open - 2);
    rest = rest.substr(0, open);
    has_arg = true;
  }
  if (!is_name(cls) || !is_name(rest)) return "expected Class.operation, got \"" + text + "\"";
  out.text = text;
  out.class_name = std::move(cls);
  out.operation = std::move(rest);
  out.argument = std::move(arg);
  out.has_argument = has_arg;
  return {};
}

}  // namespace eng
