/*
 * Loads an object's fields from JSON through a table of field codecs and dumps them back through
 * the same table. load_fields finds the table entry for a key and calls its load. An object
 * reference is only queued in the context there, to be resolved once every object of the file
 * exists. Errors travel as strings, empty meaning success, and each level puts its field's name in
 * front.
 */
#include "platform/core/ClassBuilder.h"

#include <cstdio>

namespace eng {

json describe_object(const GameObject* object) {
  if (!object) return nullptr;
  json out{{"name", object->name()}, {"active", object->active_in_hierarchy()}};
  for (const auto& c : object->components()) c->describe(out);
  return out;
}

std::string class_name_of(const std::type_info& type) {
  std::string n = type.name();
  // Itanium names: skip the length digits and namespace wrapping for a readable message.
  if (n.size() > 2 && n[0] == 'N') {
    // A nested name is a run of length and text pairs, of which the last is kept:
    // "N3eng10GameObjectE" reads "eng", then "GameObject", and stops at the E.
    std::string out;
    std::size_t i = 1;
    while (i < n.size() && n[i] != 'E') {
      std::size_t len = 0;
      while (i < n.size() && n[i] >= '0' && n[i] <= '9') len = len * 10 + static_cast<std::size_t>(n[i++] - '0');
      if (len == 0) break;
      out = n.substr(i, len);
      i += len;
    }
    return out.empty() ? n : out;
  }
  std::size_t i = 0;
  while (i < n.size() && n[i] >= '0' && n[i] <= '9') ++i;
  return n.substr(i);
}

std::string FieldType<Color>::load(Color& v, const json& j, LoadContext&) {
  // "#rrggbb" or "#rrggbbaa"
  if (!j.is_string()) return "expected a colour \"#rrggbb\"";
  const auto s = j.get<std::string>();
  unsigned r = 0, g = 0, b = 0, a = 255;
  // The length is tested too because sscanf stops after three pairs and would accept a longer
  // text. "#ff8000" gives 255, 128, 0 and keeps the alpha of 255.
  if (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) {
  } else if (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4) {
  } else {
    return "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
  }
  v = {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
       static_cast<unsigned char>(a)};
  return {};
}

json FieldType<Color>::dump(const Color& v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", v.r, v.g, v.b, v.a);
  return std::string(buf);
}

namespace {
// A bound as a person writes it: "0.5", "1000".
std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

std::string check_bounds(double v, const Bounds& b) {
  if ((v >= b.lo && v <= b.hi) || (b.or_zero && v == 0)) return {};
  return number_text(v) + " is out of range (" + (b.or_zero ? "0 or " : "") + number_text(b.lo) + " to " +
         number_text(b.hi) + ")";
}

std::string load_fields(const std::vector<FieldDef>& fields, void* target, const json& j, LoadContext& c,
                        std::string_view skip_key) {
  for (const auto& [key, value] : j.items()) {
    if (key == skip_key) continue;
    const FieldDef* f = nullptr;
    for (const auto& d : fields)
      if (d.name == key) f = &d;
    if (!f) return "field \"" + key + "\": unknown field";
    // Only the references queued by this field get its name, so nested records build a path from
    // the inside out: field "icon" becomes field "items", field "icon".
    const std::size_t before = c.deferred.size();
    if (auto err = f->load(target, value, c); !err.empty()) return "field \"" + key + "\": " + err;
    for (std::size_t i = before; i < c.deferred.size(); ++i)
      c.deferred[i].where = "field \"" + key + "\"" + (c.deferred[i].where.empty() ? "" : ", " + c.deferred[i].where);
  }
  return {};
}

json dump_fields(const std::vector<FieldDef>& fields, const void* source) {
  json out = json::object();
  for (const auto& f : fields) out[f.name] = f.dump(source);
  return out;
}

}  // namespace eng
