#include "platform/core/ObjRef.h"

#include <vector>

#include "platform/core/GameObject.h"

namespace eng {
namespace {

struct Slot {
  GameObject* object = nullptr;
  std::uint32_t generation = 1;
};

// The slot table of live objects. Slot 0 is never used, so an empty handle
// never resolves. Only the main loop creates and destroys objects.
struct Slots {
  std::vector<Slot> slots{Slot{}};
  std::vector<std::uint32_t> free;
};

Slots& table() {
  static Slots s;
  return s;
}

}  // namespace

ObjRef::ObjRef(GameObject* object) {
  if (object) *this = object->ref();
}

GameObject* ObjRef::get() const {
  if (index_ == 0) return nullptr;
  const auto& slots = table().slots;
  if (index_ >= slots.size()) return nullptr;
  const Slot& s = slots[index_];
  return s.generation == generation_ ? s.object : nullptr;
}

void ObjRef::set_active(bool on) const {
  if (GameObject* o = get()) o->set_active(on);
}

bool ObjRef::active() const {
  GameObject* o = get();
  return o && o->active_in_hierarchy();
}

ObjRef ObjRef::claim(GameObject* object) {
  Slots& t = table();
  ObjRef r;
  if (!t.free.empty()) {
    r.index_ = t.free.back();
    t.free.pop_back();
  } else {
    r.index_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[r.index_].object = object;
  r.generation_ = t.slots[r.index_].generation;
  return r;
}

void ObjRef::release(const ObjRef& ref) {
  Slots& t = table();
  if (ref.index_ == 0 || ref.index_ >= t.slots.size()) return;
  Slot& s = t.slots[ref.index_];
  if (s.generation != ref.generation_) return;
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(ref.index_);
}

}  // namespace eng
