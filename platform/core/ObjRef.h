// ObjRef and CRef: handles to scene objects and their components that know when
// their target is gone.
//
// Every object takes a slot in its engine's table (ObjectTable) with a
// generation counter; a handle keeps the table, the slot and the generation,
// so a handle to a destroyed object reads as empty instead of dangling. A
// component lives exactly as long as its object, so a component handle is an
// object handle plus the component's address. Handles are read while their
// engine lives.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class GameObject;
class ObjRef;

// The slots of one engine's live objects. Slot 0 is never used, so an empty
// handle never resolves. Only the main loop creates and destroys objects.
class ObjectTable {
 public:
  ObjectTable() = default;
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  // A slot for a new object, and its release when the object goes.
  ObjRef claim(GameObject* object);
  void release(const ObjRef& ref);

 private:
  friend class ObjRef;
  struct Slot {
    GameObject* object = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_{Slot{}};
  std::vector<std::uint32_t> free_;
};

class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(GameObject* object);  // NOLINT: a handle converts from a pointer

  // The object, or nullptr when it is gone (or the handle is empty).
  GameObject* get() const;
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const ObjRef& a, const ObjRef& b) {
    return a.table_ == b.table_ && a.index_ == b.index_ && a.generation_ == b.generation_;
  }

  // Shows or hides the object; does nothing when the handle is empty.
  void set_active(bool on) const;
  // True when the object exists and is active in the hierarchy.
  bool active() const;

 private:
  friend class ObjectTable;
  const ObjectTable* table_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

template <class T>
class CRef {
 public:
  CRef() = default;
  CRef(T* component);  // NOLINT
  T* get() const { return object_.get() ? component_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  GameObject* object() const { return object_.get(); }

 private:
  ObjRef object_;
  T* component_ = nullptr;
};

}  // namespace eng
