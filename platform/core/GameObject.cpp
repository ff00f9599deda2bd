/*
 * Changes a game object's tag, activity, place, parent and components, and tells its scene what
 * that affects. Activation, new components and destruction raise flags on the scene here, while
 * the creation steps and the removal run later in Engine::frame(). The constructor claims a handle
 * from the engine's object table and the destructor releases it, so that table must outlive the
 * objects.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace eng {

std::size_t next_lookup_slot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// Entries start at 0, meaning not asked yet, so growing the table for a high slot leaves the
// skipped ones to be learnt later. The table belongs to the class and the answer serves all its
// components.
std::int8_t GameObject::learn_is_a(const Component& c, std::size_t slot, bool is) {
  std::vector<std::int8_t>& known = *c.is_a_;
  if (known.size() <= slot) known.resize(slot + 1, 0);
  known[slot] = is ? 1 : -1;
  return known[slot];
}

GameObject::GameObject(Scene& scene, std::string name, std::string tag)
    : scene_(&scene), name_(std::move(name)), tag_(std::move(tag)) {
  ref_ = scene.engine().objects().claim(this);
}

GameObject::~GameObject() { scene_->engine().objects().release(ref_); }

void GameObject::set_tag(std::string tag) {
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  scene_->retag(*this, old);
}

void GameObject::set_active(bool on) {
  if (active_ == on) return;
  const bool before = active_in_hierarchy();
  active_ = on;
  notify_active(before);
}

// `before` is the state in the hierarchy ahead of the change. A child whose own flag is off was
// inactive and stays so, hence its branch is skipped.
void GameObject::notify_active(bool before) {
  const bool now = active_in_hierarchy();
  if (before == now) return;
  for (const auto& c : components_) c->on_active_changed(now);
  for (GameObject* child : children_)
    if (child->active_) child->notify_active(before);
  if (now) scene_->has_new_ = true;
}

Vec3 GameObject::position_below_parent() const {
  const Vec3 p = parent_->position();
  const Vec2 r = eng::rotate({local_.x, local_.y}, parent_->rotation());
  return {p.x + r.x, p.y + r.y, p.z + local_.z};
}

void GameObject::set_position(Vec3 world) {
  if (!parent_) {
    local_ = world;
    return;
  }
  const Vec3 p = parent_->position();
  // The inverse of position_below_parent(): the offset is turned back by the parent's rotation.
  const Vec2 r = eng::rotate({world.x - p.x, world.y - p.y}, -parent_->rotation());
  local_ = {r.x, r.y, world.z - p.z};
}

void GameObject::translate(Vec2 delta) {
  // Along the object's own axes, expressed in the parent's frame.
  const Vec2 d = eng::rotate(delta, rotation_);
  local_.x += d.x;
  local_.y += d.y;
}

void GameObject::set_parent(GameObject* parent) {
  if (parent == parent_) return;
  // The world place is read while the old parent still applies, then converted under the new one.
  // An object at 90 degrees put under a parent at 30 keeps a local rotation of 60.
  const Vec3 world = position();
  const float world_rot = rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  set_position(world);
  rotation_ = parent_ ? world_rot - parent_->rotation() : world_rot;
}

Component* GameObject::get(const ClassDef& def) const {
  // Matches the exact class only, whereas get<T>() also accepts derived ones.
  for (const auto& c : components_)
    if (&c->class_def() == &def) return c.get();
  return nullptr;
}

Component& GameObject::add(std::unique_ptr<Component> component, const ClassDef& def) {
  component->object_ = this;
  component->engine_ = &scene_->engine();
  component->class_def_ = &def;
  component->is_a_ = &def.is_a;
  // Room for every lookup type the game has, made with the class's first
  // component: a lookup learnt mid-ride then allocates nothing.
  if (def.is_a.capacity() == 0) def.is_a.reserve(128);
  components_.push_back(std::move(component));
  Component& c = *components_.back();
  scene_->index_component(c);
  scene_->has_new_ = true;
  scene_->changed();
  return c;
}

void GameObject::destroy() {
  if (destroyed_) return;
  // Set before the children are visited; a repeated call returns early and nothing is freed here.
  destroyed_ = true;
  scene_->has_destroyed_ = true;
  for (GameObject* child : children_) child->destroy();
}

}  // namespace eng
