// Registry: the classes that scene files may name, with the table of their
// fields (in declaration order) and the operations buttons may call.
//
// Every class registers once:
//   static void reflect(eng::ClassBuilder<move>& c) {
//     c.instance().field("speed", &move::speed).field("startpos", &move::startpos);
//   }
// The table serves the scene loader (scene values), template copies (every
// field is copied, references inside the copied tree remapped) and the
// automation dump (every field read back under its name). This header names
// the JSON library only by declaration; the code that fills or reads a
// field's JSON includes ClassBuilder.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"

namespace eng {

using json = nlohmann::ordered_json;

struct LoadContext;
struct Remap;
template <class T>
class ClassBuilder;

// One field of a class or record, by name.
struct FieldDef {
  std::string name;
  std::function<std::string(void*, const json&, LoadContext&)> load;
  std::function<json(const void*)> dump;
  std::function<void(const void*, void*, const Remap&)> copy;
};

// An operation a button may call; `argument` is the text between the brackets.
struct OpDef {
  enum class Arg { none, integer, text };
  std::string name;
  Arg arg = Arg::none;
  std::function<void(Component&, const std::string& argument)> call;
};

// Parses a whole decimal 32-bit number (an integer argument); false (and v
// untouched) otherwise.
bool parse_int32(std::string_view text, std::int32_t& v);

struct ClassDef {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::size_t size = 0;  // of a component of the class, as create makes it
  std::vector<FieldDef> fields;
  std::vector<OpDef> ops;
  // The class's singleton instance, when it declares one.
  std::function<Component*()> instance;
  bool engine_class = false;  // a platform component (sprite, collider...), not game code
  // Whether the class has its own frame / physics-tick hook: the scene's ticks
  // call only these.
  bool ticks_frame = true;
  bool ticks_physics = true;
  // Whether this class's components are the type of each lookup slot
  // (1 yes, -1 no, 0 or missing: not asked yet); see GameObject::get.
  mutable std::vector<std::int8_t> is_a;

  const FieldDef* field(std::string_view n) const;
  const OpDef* op(std::string_view n) const;
};

class Registry {
 public:
  // Registers T under `name`; T provides `static void reflect(ClassBuilder<T>&)`.
  template <class T>
  const ClassDef& add(const char* name) {
    auto def = std::make_unique<ClassDef>();
    def->name = name;
    def->type = typeid(T);
    def->create = [] { return std::unique_ptr<Component>(new T()); };
    def->size = sizeof(T);
    // A hook T does not override is still Component's own.
    def->ticks_frame = !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>;
    def->ticks_physics = !std::is_same_v<decltype(&T::on_physics), void (Component::*)()>;
    ClassBuilder<T> b(*def);
    T::reflect(b);
    by_type_[def->type] = def.get();
    classes_.push_back(std::move(def));
    return *classes_.back();
  }

  const ClassDef* find(std::string_view name) const;
  const ClassDef* find(std::type_index type) const;
  template <class T>
  const ClassDef& def() const {
    return *find(std::type_index(typeid(T)));
  }
  const std::vector<std::unique_ptr<ClassDef>>& classes() const { return classes_; }

 private:
  std::vector<std::unique_ptr<ClassDef>> classes_;
  std::unordered_map<std::type_index, const ClassDef*> by_type_;
};

}  // namespace eng
