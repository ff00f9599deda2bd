// Component: a piece of behaviour or data on a scene object, with the engine's hooks.
//
// The engine calls the hooks of a component whose object is active in the
// hierarchy: on_wake once (before any creation step of the objects that wake
// with it), on_create once (before the first frame tick), on_frame every frame,
// on_physics every physics tick, and the contact hooks after each physics step
// with the other object. Buttons call the public operations registered for the
// class (see Registry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "platform/core/ObjRef.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/core/Rect.h"
#include "platform/core/Routine.h"

namespace eng {

class Engine;
class GameObject;
class Scene;
struct ClassDef;

class Component {
 public:
  virtual ~Component() = default;
  // A component's memory is recycled for the next one made (built afresh).
  KC_RECYCLED_BLOCKS

  // Called once when the object first becomes active, before any on_create.
  virtual void on_wake() {}
  // Called once before the first frame tick of the component.
  virtual void on_create() {}
  // Called on every frame tick.
  virtual void on_frame() {}
  // Called on every physics tick, before the physics step.
  virtual void on_physics() {}
  // A contact with a trigger collider began (either collider is a trigger).
  virtual void on_trigger(GameObject& other) {}
  // A solid contact began (both colliders are solid).
  virtual void on_collision(GameObject& other) {}
  // Adds what a reference to this component's object shows in a dump
  // ("text" for text labels, "fill" for images).
  virtual void describe(nlohmann::ordered_json& out) const {}
  // Called when the object's active-in-hierarchy state changes.
  virtual void on_active_changed(bool active) {}
  // Called just before the component goes with its object or its scene.
  virtual void release_instance() {}
  // Called when the object is removed (end of frame) or its scene unloads.
  virtual void on_destroy() {}
  // The rectangle on the overlay that the object's children are laid out in,
  // for a component placed on the overlay (a widget); none for the others.
  virtual std::optional<Rect> layout_rect() const { return std::nullopt; }

  GameObject& object() const { return *object_; }
  Scene& scene() const;
  // Every scene of an engine belongs to it: the engine of a component's object
  // never changes, so it is kept beside the object (hooks reach it every frame).
  Engine& engine() const { return *engine_; }
  const ClassDef& class_def() const { return *class_def_; }

  // Starts a timed routine owned by this component; it runs up to its first wait now.
  void start(Routine routine);

  bool woken() const { return woken_; }
  bool created() const { return created_; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* object_ = nullptr;
  Engine* engine_ = nullptr;
  const ClassDef* class_def_ = nullptr;
  // What lookups by type learnt about this component's class (its ClassDef's `is_a`).
  std::vector<std::int8_t>* is_a_ = nullptr;
  bool woken_ = false;
  bool created_ = false;
};

template <class T>
CRef<T>::CRef(T* component) : component_(component) {
  if (component) object_ = ObjRef(&static_cast<const Component*>(component)->object());
}

// Base of the game's classes that declare a singleton `instance`: the engine
// never leaves it dangling. It is cleared when its object goes, and only when it
// still points at that object, so copies of a template register and clear
// their own. Each thread has its own: an engine runs on one thread, so engines
// on other threads (the server's replays) never see each other's objects.
template <class T>
class Behaviour : public Component {
 public:
  static inline thread_local T* instance = nullptr;
  void release_instance() override {
    if (instance == static_cast<T*>(this)) instance = nullptr;
  }
};

}  // namespace eng
