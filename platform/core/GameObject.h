// GameObject: an object of a scene, with a name, a tag, an active flag, a
// transform and components.
//
// The transform is a local position and a rotation about z relative to the
// parent; the world position follows the parent chain. An object is active in
// the hierarchy when it and all its parents are active. Destruction is deferred
// to the end of the frame; a destroyed object receives no further hooks or
// contacts and lookups no longer find it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"
#include "platform/core/RecycledAllocator.h"
#include "platform/core/RecycledBlocks.h"

namespace eng {

class Scene;

// A small number of its own for each type that GameObject::get<T> is asked
// about, counted from 0 in the order of first use.
std::size_t next_lookup_slot();
template <class T>
std::size_t lookup_slot() {
  static const std::size_t slot = next_lookup_slot();
  return slot;
}

class GameObject {
 public:
  GameObject(Scene& scene, std::string name, std::string tag);
  ~GameObject();
  // An object's memory is recycled for the next one made (built afresh).
  KC_RECYCLED_BLOCKS
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  Scene& scene() const { return *scene_; }
  ObjRef ref() const { return ref_; }

  bool active_self() const { return active_; }
  bool active_in_hierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (!o->active_ || o->destroyed_) return false;
    return true;
  }
  void set_active(bool on);
  // Sets the flag without notifying anything; for loaders, before the object wakes.
  void set_active_initial(bool on) { active_ = on; }

  // Transform. Positions in world units, rotation in degrees about z.
  Vec3 local_position() const { return local_; }
  void set_local_position(Vec3 p) { local_ = p; }
  float local_rotation() const { return rotation_; }
  void set_local_rotation(float degrees) { rotation_ = degrees; }
  Vec3 position() const { return parent_ ? position_below_parent() : local_; }
  void set_position(Vec3 world);
  float rotation() const { return parent_ ? parent_->rotation() + rotation_ : rotation_; }
  // Moves along the object's own axes (the world axes when nothing is rotated).
  void translate(Vec2 delta);
  // Turns the object about its own z axis.
  void rotate_z(float degrees) { rotation_ += degrees; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*, RecycledAllocator<GameObject*>>& children() const { return children_; }
  // Re-parents, keeping the world position.
  void set_parent(GameObject* parent);

  // The first component of class T (or derived from it), or nullptr.
  //
  // Every component of a class has the same dynamic type (the registry's
  // `create` makes it), so whether it is a T is asked once per class with a
  // dynamic_cast and kept in the class's `is_a` table: a lookup then reads a
  // byte per component. (A failing dynamic_cast compares the type names of
  // every class on the way with strcmp, which made lookups done each frame,
  // such as the buttons of the screen, a large part of a frame.)
  template <class T>
  T* get() const {
    for (const auto& c : components_)
      if (T* t = as<T>(*c)) return t;
    return nullptr;
  }
  // `c` as a T (or a class derived from it), or nullptr; asked of its class
  // once, as get<T> does.
  template <class T>
  static T* as(Component& c) {
    const std::size_t slot = lookup_slot<T>();
    const std::vector<std::int8_t>& known = *c.is_a_;
    std::int8_t is = slot < known.size() ? known[slot] : 0;
    if (is == 0) is = learn_is_a(c, slot, dynamic_cast<T*>(&c) != nullptr);
    if (is < 0) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(&c);
    else
      return dynamic_cast<T*>(&c);
  }
  Component* get(const ClassDef& def) const;
  const std::vector<std::unique_ptr<Component>, RecycledAllocator<std::unique_ptr<Component>>>& components() const {
    return components_;
  }
  // Adds a component made by `def.create()`; it wakes and is created with the next pass of the loop.
  Component& add(std::unique_ptr<Component> component, const ClassDef& def);
  template <class T>
  T& add();

  // Marks the object and its children for removal at the end of the frame.
  void destroy();
  bool destroyed() const { return destroyed_; }

  // A template stays inactive and serves as the model and spawn point of copies.
  bool is_template() const { return template_; }
  void mark_template() { template_ = true; }
  // Kept when another scene is loaded.
  bool persistent() const { return persistent_; }
  void set_persistent() { persistent_ = true; }
  // True for objects that came from the scene file (listed in the dump).
  bool from_file() const { return from_file_; }
  void mark_from_file() { from_file_ = true; }

 private:
  friend class Scene;
  void notify_active(bool before);
  Vec3 position_below_parent() const;
  // Notes in the class's table whether its components are the type of `slot`; 1 if so, else -1.
  static std::int8_t learn_is_a(const Component& c, std::size_t slot, bool is);
  void move_to(Scene& scene) { scene_ = &scene; }

  Scene* scene_;
  std::string name_;
  std::string tag_;
  ObjRef ref_;
  bool active_ = true;
  bool destroyed_ = false;
  bool template_ = false;
  bool persistent_ = false;
  bool from_file_ = false;
  Vec3 local_{};
  float rotation_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*, RecycledAllocator<GameObject*>> children_;
  std::vector<std::unique_ptr<Component>, RecycledAllocator<std::unique_ptr<Component>>> components_;
};

}  // namespace eng
