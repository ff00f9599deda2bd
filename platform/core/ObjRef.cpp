/*
 * Resolves handles through the slot table: a handle yields its object only while its generation
 * equals the slot's, and releasing a slot raises that generation so the slot can be reused.
 */
#include "platform/core/ObjRef.h"

#include "platform/core/GameObject.h"

namespace eng {

ObjRef::ObjRef(GameObject* object) {
  if (object) *this = object->ref();
}

GameObject* ObjRef::get() const {
  if (index_ == 0) return nullptr;
  const auto& slots = table_->slots_;
  if (index_ >= slots.size()) return nullptr;
  const ObjectTable::Slot& s = slots[index_];
  // A slot claimed at generation 1 stands at 2 once released, so the old handle stays empty even
  // after another object takes the slot.
  return s.generation == generation_ ? s.object : nullptr;
}

void ObjRef::set_active(bool on) const {
  if (GameObject* o = get()) o->set_active(on);
}

bool ObjRef::active() const {
  GameObject* o = get();
  return o && o->active_in_hierarchy();
}

ObjRef ObjectTable::claim(GameObject* object) {
  ObjRef r;
  r.table_ = this;
  if (!free_.empty()) {
    r.index_ = free_.back();
    free_.pop_back();
  } else {
    r.index_ = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{});
    // Room for every slot to be free: a release never allocates.
    if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
  }
  slots_[r.index_].object = object;
  r.generation_ = slots_[r.index_].generation;
  return r;
}

void ObjectTable::release(const ObjRef& ref) {
  if (ref.table_ != this || ref.index_ == 0 || ref.index_ >= slots_.size()) return;
  Slot& s = slots_[ref.index_];
  // A repeated release of the same handle stops here; otherwise the slot would enter `free_` twice
  // and two objects could share it.
  if (s.generation != ref.generation_) return;
  s.object = nullptr;
  ++s.generation;
  free_.push_back(ref.index_);
}

}  // namespace eng
