/*
 * Finds classes, fields and operations by exact name, scanning each list in order, and classes by
 * C++ type through a hash map; a miss gives nullptr.
 */
#include "platform/core/Registry.h"

#include <charconv>

namespace eng {

bool parse_int32(std::string_view text, std::int32_t& v) {
  std::int32_t out = 0;
  const auto* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // `12x` stops short of the end and 2147483648 is out of range, so both are refused, as is a
  // leading `+` or space.
  if (ec != std::errc() || p != end || text.empty()) return false;
  v = out;
  return true;
}

const FieldDef* ClassDef::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpDef* ClassDef::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const ClassDef* Registry::find(std::string_view name) const {
  for (const auto& c : classes_)
    if (c->name == name) return c.get();
  return nullptr;
}

const ClassDef* Registry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

}  // namespace eng
