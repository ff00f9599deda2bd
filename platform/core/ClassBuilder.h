// ClassBuilder: how a class fills its entry of the Registry: the codec of each
// kind of scene value (read from JSON with a message for a wrong one, written
// back for the dump, copied with references remapped), the builders of class
// and record tables, and the loaders of a whole object's fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/ClickAction.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/InputLimits.h"
#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/SharedList.h"

namespace eng {

// What a field loader needs: where it is (for messages) and how to resolve names.
struct LoadContext {
  Resources& resources;
  std::function<GameObject*(const std::string&)> find_object;
  // References are resolved after every object of the file exists; `where`
  // names the field for messages.
  struct Deferred {
    // Returns why the reference could not be set, or an empty string once it is. It writes through
    // the address of the field, so the loaded object must stay where it is until this has run.
    std::function<std::string()> resolve;
    std::string where;
  };
  std::vector<Deferred> deferred;
};

// Maps objects of a copied tree to their copies.
struct Remap {
  // Original and copy, sorted by the original once the copies are made.
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  // Must run after the last pair is added and before the first lookup, which is a binary search
  // and could miss entries in an unsorted map.
  void sort() { std::sort(map.begin(), map.end()); }
  // An object outside the copied tree has no entry and comes back unchanged, so a copy's
  // references into its own tree move to the copies while those to the rest of the scene stay.
  // Null comes back as null the same way.
  GameObject* operator()(GameObject* o) const {
    auto it = std::lower_bound(map.begin(), map.end(), std::pair<const GameObject*, GameObject*>(o, nullptr));
    return it == map.end() || it->first != o ? o : it->second;
  }
};

// A reference as the dump shows it: {"name", "active"} and what the object's
// components add ("text", "fill"); null when empty.
json describe_object(const GameObject* object);

// The codec is chosen by the type of the member. The general form is left undefined, so
// registering a field of a type with no codec fails to compile. Each specialisation has load (an
// error text, empty on success), dump and copy.
template <class V, class = void>
struct FieldType;

// A number of a scene file as a float: finite and within `limit` each way
// (positions within the world's bounds, other values within field_limit).
inline std::string load_number(float& v, const json& j, double limit) {
  if (!j.is_number()) return "expected a number";
  // The range is tested on the double, before narrowing, because a value too large for a float
  // must be refused rather than converted.
  const double d = j.get<double>();
  if (!within(d, limit))
    return j.dump() + " is out of range (at most " + std::to_string(static_cast<long long>(limit)) + " each way)";
  v = static_cast<float>(d);
  return {};
}

template <>
struct FieldType<bool> {
  static std::string load(bool& v, const json& j, LoadContext&) {
    if (!j.is_boolean()) return "expected true or false";
    v = j.get<bool>();
    return {};
  }
  static json dump(const bool& v) { return v; }
  static void copy(const bool& a, bool& b, const Remap&) { b = a; }
};

template <>
struct FieldType<std::int32_t> {
  static std::string load(std::int32_t& v, const json& j, LoadContext&) {
    if (!j.is_number_integer()) return "expected a whole number";
    // Read at 64 bits first so that 3000000000 is still seen as above INT32_MAX and refused, not
    // wrapped by the narrowing.
    const auto n = j.get<std::int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return "number out of the 32-bit range";
    v = static_cast<std::int32_t>(n);
    return {};
  }
  static json dump(const std::int32_t& v) { return v; }
  static void copy(const std::int32_t& a, std::int32_t& b, const Remap&) { b = a; }
};

template <>
struct FieldType<float> {
  static std::string load(float& v, const json& j, LoadContext&) { return load_number(v, j, field_limit); }
  static json dump(const float& v) { return v; }
  static void copy(const float& a, float& b, const Remap&) { b = a; }
};

template <>
struct FieldType<std::string> {
  static std::string load(std::string& v, const json& j, LoadContext&) {
    if (!j.is_string()) return "expected a text";
    v = j.get<std::string>();
    return {};
  }
  static json dump(const std::string& v) { return v; }
  static void copy(const std::string& a, std::string& b, const Remap&) { b = a; }
};

template <>
struct FieldType<Vec2> {
  static std::string load(Vec2& v, const json& j, LoadContext&) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return "expected [x, y]";
    for (int i = 0; i < 2; ++i)
      if (auto err = load_number(i == 0 ? v.x : v.y, j[static_cast<std::size_t>(i)], world_limit); !err.empty())
        return err;
    return {};
  }
  static json dump(const Vec2& v) { return json::array({v.x, v.y}); }
  static void copy(const Vec2& a, Vec2& b, const Remap&) { b = a; }
};

template <>
struct FieldType<Vec3> {
  static std::string load(Vec3& v, const json& j, LoadContext&) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 2)) return "expected [x, y, z]";
    for (const auto& e : j)
      if (!e.is_number()) return "expected [x, y, z]";
    float* out[3] = {&v.x, &v.y, &v.z};
    // Cleared first because two entries are accepted: [3, 4] loads as 3, 4, 0, whatever z held
    // before.
    v.z = 0;
    for (std::size_t i = 0; i < j.size(); ++i)
      if (auto err = load_number(*out[i], j[i], world_limit); !err.empty()) return err;
    return {};
  }
  static json dump(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
  static void copy(const Vec3& a, Vec3& b, const Remap&) { b = a; }
};

template <>
struct FieldType<Color> {
  static std::string load(Color& v, const json& j, LoadContext&);
  static json dump(const Color& v);
  static void copy(const Color& a, Color& b, const Remap&) { b = a; }
};

template <>
struct FieldType<ObjRef> {
  static std::string load(ObjRef& v, const json& j, LoadContext& c) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected the name of an object";
    // The named object may come later in the file, so only the name is kept now. The lambda holds
    // v and the context by reference: both must still exist when it runs, and v must not have
    // moved.
    c.deferred.push_back({[&v, name = j.get<std::string>(), &c]() -> std::string {
                            GameObject* o = c.find_object(name);
                            if (!o) return "no object named \"" + name + "\"";
                            v = ObjRef(o);
                            return {};
                          },
                          {}});
    return {};
  }
  static json dump(const ObjRef& v) { return describe_object(v.get()); }
  static void copy(const ObjRef& a, ObjRef& b, const Remap& r) { b = ObjRef(r(a.get())); }
};

std::string class_name_of(const std::type_info& type);

template <class T>
struct FieldType<CRef<T>> {
  static std::string load(CRef<T>& v, const json& j, LoadContext& c) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected the name of an object";
    c.deferred.push_back({[&v, name = j.get<std::string>(), &c]() -> std::string {
                            GameObject* o = c.find_object(name);
                            if (!o) return "no object named \"" + name + "\"";
                            T* t = o->get<T>();
                            if (!t) return "object \"" + name + "\" has no " + class_name_of(typeid(T));
                            v = CRef<T>(t);
                            return {};
                          },
                          {}});
    return {};
  }
  static json dump(const CRef<T>& v) { return describe_object(v.object()); }
  static void copy(const CRef<T>& a, CRef<T>& b, const Remap& r) {
    // The component is looked up afresh by type on the remapped object, so the copies must have
    // their components before fields are copied. An empty reference stays empty.
    GameObject* o = r(a.object());
    b = CRef<T>(o ? o->template get<T>() : nullptr);
  }
};

template <>
struct FieldType<Picture> {
  static std::string load(Picture& v, const json& j, LoadContext& c) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected a picture file name";
    v = c.resources.picture(j.get<std::string>());
    if (!v) return "picture \"" + j.get<std::string>() + "\" not found";
    return {};
  }
  static json dump(const Picture& v) { return v ? json(v.name()) : json(nullptr); }
  static void copy(const Picture& a, Picture& b, const Remap&) { b = a; }
};

template <>
struct FieldType<AudioClip> {
  static std::string load(AudioClip& v, const json& j, LoadContext& c) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected a sound file name";
    v = c.resources.clip(j.get<std::string>());
    if (!v) return "sound \"" + j.get<std::string>() + "\" not found";
    return {};
  }
  static json dump(const AudioClip& v) { return v ? json(v.name()) : json(nullptr); }
  static void copy(const AudioClip& a, AudioClip& b, const Remap&) { b = a; }
};

template <>
struct FieldType<ClickAction> {
  // "Class.op(ARG)" or {"action": "Class.op(ARG)", "target": "Object"}.
  static std::string load(ClickAction& v, const json& j, LoadContext& c) {
    if (j.is_null()) return {};
    const json* text = &j;
    if (j.is_object()) {
      if (!j.contains("action")) return "expected {\"action\": ..., \"target\": ...}";
      text = &j["action"];
    }
    if (!text->is_string()) return "expected an action \"Class.operation\"";
    // The action is parsed now, so a malformed one is reported without queueing its target. The
    // target's name waits in the deferred list like other references, and an action without a
    // target queues nothing.
    if (auto err = ClickAction::parse(text->get<std::string>(), v); !err.empty()) return err;
    if (j.is_object() && j.contains("target")) return FieldType<ObjRef>::load(v.target, j["target"], c);
    return {};
  }
  static json dump(const ClickAction& v) { return v.text; }
  static void copy(const ClickAction& a, ClickAction& b, const Remap& r) {
    // The whole-struct assignment also copies the target, so the remapped one must be written
    // after it, or the copy's button would act on the original's object.
    b = a;
    b.target = ObjRef(r(a.target.get()));
  }
};

template <class V, class A>
struct FieldType<std::vector<V, A>> {
  static std::string load(std::vector<V, A>& v, const json& j, LoadContext& c) {
    if (!j.is_array()) return "expected an array";
    v.clear();
    v.reserve(j.size());  // element addresses must stay put for deferred references
    for (std::size_t i = 0; i < j.size(); ++i) {
      // The entry is made in place before it is loaded, because a reference codec keeps the
      // address of what it is given. Loading into a local and pushing that would leave the address
      // dangling.
      v.emplace_back();
      if (auto err = FieldType<V>::load(v.back(), j[i], c); !err.empty())
        return "entry " + std::to_string(i) + ": " + err;
    }
    return {};
  }
  static json dump(const std::vector<V, A>& v) {
    json out = json::array();
    for (const auto& e : v) out.push_back(FieldType<V>::dump(e));
    return out;
  }
  static void copy(const std::vector<V, A>& a, std::vector<V, A>& b, const Remap& r) {
    // Clearing before resizing makes every entry start from its default state, not from what b
    // held. Each entry then goes through its own codec, so references inside a list are remapped
    // too.
    b.clear();
    b.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) FieldType<V>::copy(a[i], b[i], r);
  }
};

// Loaded as a list; a copy shares the original's list.
template <class V>
struct FieldType<SharedList<V>> {
  static std::string load(SharedList<V>& v, const json& j, LoadContext& c) {
    std::vector<V> items;
    if (auto err = FieldType<std::vector<V>>::load(items, j, c); !err.empty()) return err;
    v = SharedList<V>(std::move(items));
    return {};
  }
  static json dump(const SharedList<V>& v) { return FieldType<std::vector<V>>::dump(v.items()); }
  // The remap is not used: object references in a shared list are the original's own, also in a
  // copy made from a tree.
  static void copy(const SharedList<V>& a, SharedList<V>& b, const Remap&) { b = a; }
};

template <class R>
class RecordBuilder;

template <class R>
concept Record = requires(RecordBuilder<R>& b) {
  R::reflect(b);
};

// Plain records (a sound entry, a shop entry) load from JSON objects.
template <class R>
struct RecordFields {
  // Built on the first call by running reflect, then shared by every later load, dump and copy of
  // R. C++ initialises a local static once even when threads race to it.
  static const std::vector<FieldDef>& fields() {
    static const std::vector<FieldDef> table = [] {
      RecordBuilder<R> b;
      R::reflect(b);
      return b.take();
    }();
    return table;
  }
};

// Returns the first error and stops there, so fields earlier in the JSON are already written by
// then. A key without an entry is an error, except skip_key, which is passed over. A field absent
// from the JSON keeps its value.
std::string load_fields(const std::vector<FieldDef>& fields, void* target, const json& j, LoadContext& c,
                        std::string_view skip_key = {});
json dump_fields(const std::vector<FieldDef>& fields, const void* source);

template <Record R>
struct FieldType<R> {
  static std::string load(R& v, const json& j, LoadContext& c) {
    if (!j.is_object()) return "expected an object";
    return load_fields(RecordFields<R>::fields(), &v, j, c);
  }
  static json dump(const R& v) { return dump_fields(RecordFields<R>::fields(), &v); }
  static void copy(const R& a, R& b, const Remap& r) {
    for (const auto& f : RecordFields<R>::fields()) f.copy(&a, &b, r);
  }
};

// Binds a member pointer into three callbacks that take the object as void*, so that fields of
// different types share one table. The pointer handed to them must have been made from an Owner*,
// since the cast back is unchecked. B is deduced apart from Owner, so an inherited member can be
// registered.
template <class Owner, class B, class V>
FieldDef make_field(const char* name, V B::*member) {
  static_assert(std::is_base_of_v<B, Owner>);
  FieldDef f;
  f.name = name;
  f.load = [member](void* o, const json& j, LoadContext& c) {
    return FieldType<V>::load(static_cast<Owner*>(o)->*member, j, c);
  };
  f.dump = [member](const void* o) { return FieldType<V>::dump(static_cast<const Owner*>(o)->*member); };
  f.copy = [member](const void* a, void* b, const Remap& r) {
    FieldType<V>::copy(static_cast<const Owner*>(a)->*member, static_cast<Owner*>(b)->*member, r);
  };
  return f;
}

// The range a scene value must lie in, for the sizes, counts and periods that
// the game's work or memory grows with: [lo, hi], and 0 too when `or_zero`
// (0 meaning "none", as a tile period of 0 is no tiling).
struct Bounds {
  // Both ends belong to the range. With lo 0.5, hi 1000 and or_zero set, 0 and 0.5 pass, while 0.2
  // gives "0.2 is out of range (0 or 0.5 to 1000)".
  double lo = 0, hi = 0;
  bool or_zero = false;
};

// Empty when `v` (each number of it) lies within `b`, else why not.
std::string check_bounds(double v, const Bounds& b);
inline std::string check_bounds(std::int32_t v, const Bounds& b) { return check_bounds(static_cast<double>(v), b); }
// x is tested first and y only if x passed, so the message names a single number. With or_zero
// each may be 0 on its own: (0, 64) passes for a range of 1 to 512.
inline std::string check_bounds(const Vec2& v, const Bounds& b) {
  std::string err = check_bounds(static_cast<double>(v.x), b);
  return err.empty() ? check_bounds(static_cast<double>(v.y), b) : err;
}

// A field whose value is also checked against `bounds` when a scene sets it.
template <class Owner, class B, class V>
FieldDef make_field(const char* name, V B::*member, Bounds bounds) {
  FieldDef f = make_field<Owner>(name, member);
  f.load = [member, bounds](void* o, const json& j, LoadContext& c) {
    V& v = static_cast<Owner*>(o)->*member;
    // The codec runs first because the check needs the converted value. V must be a type that
    // check_bounds accepts, such as a number or a Vec2; a bounded text field would not compile.
    if (auto err = FieldType<V>::load(v, j, c); !err.empty()) return err;
    return check_bounds(v, bounds);
  };
  return f;
}

template <class R>
class RecordBuilder {
 public:
  template <class B, class V>
  RecordBuilder& field(const char* name, V B::*member) {
    fields_.push_back(make_field<R>(name, member));
    return *this;
  }
  template <class B, class V>
  RecordBuilder& field(const char* name, V B::*member, Bounds bounds) {
    fields_.push_back(make_field<R>(name, member, bounds));
    return *this;
  }
  std::vector<FieldDef> take() { return std::move(fields_); }

 private:
  std::vector<FieldDef> fields_;
};

// Fills a ClassDef owned by the caller and returns itself from each call, so that a class can be
// described in one chain. The definition is held by reference and must outlive the builder.
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassDef& def) : def_(def) {}

  template <class B, class V>
  ClassBuilder& field(const char* name, V B::*member) {
    def_.fields.push_back(make_field<T>(name, member));
    return *this;
  }
  template <class B, class V>
  ClassBuilder& field(const char* name, V B::*member, Bounds bounds) {
    def_.fields.push_back(make_field<T>(name, member, bounds));
    return *this;
  }
  // The class declares `static T* instance` (through Behaviour<T>).
  ClassBuilder& instance() {
    // The pointer is read when the lambda is called, not now, because the instance changes as
    // objects come and go. It is thread-local in Behaviour, so the caller gets the instance of its
    // own thread.
    def_.instance = [] { return static_cast<Component*>(T::instance); };
    return *this;
  }
  // The method's parameter picks the overload, and with it the Arg kind recorded beside the name.
  // The argument text is ignored here. The cast to T is unchecked in all three forms, so an
  // operation must be called with a component of this class.
  ClassBuilder& op(const char* name, void (T::*fn)()) {
    def_.ops.push_back(
        {name, OpDef::Arg::none, [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(std::int32_t)) {
    def_.ops.push_back({name, OpDef::Arg::integer, [fn](Component& c, const std::string& a) {
                          std::int32_t v = 0;
                          parse_int32(a, v);
                          (static_cast<T&>(c).*fn)(v);
                        }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(std::string)) {
    def_.ops.push_back(
        {name, OpDef::Arg::text, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }
  ClassBuilder& engine_class() {
    def_.engine_class = true;
    return *this;
  }

 private:
  ClassDef& def_;
};

}  // namespace eng
