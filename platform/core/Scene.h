// Scene: owns its objects, their tag and class indexes, their timed routines
// and the physics world, and runs the per-scene phases of the frame loop.
//
// Objects are kept in creation order, so parents come before their children
// and copies after the objects that made them. Lookups by tag and by class
// find active objects only (templates are inactive).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace eng {

class Engine;
class ScenePhysics;
struct ClassDef;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  ScenePhysics& physics() { return *physics_; }

  GameObject& create_object(std::string name, std::string tag, GameObject* parent);
  // The first object of the scene file with this name (templates included).
  GameObject* find(std::string_view name) const;
  // The first active object with the tag, or nullptr.
  GameObject* find_with_tag(std::string_view tag) const;
  // Every active object with the tag; the vector is reused by the next call.
  const std::vector<GameObject*>& find_all_with_tag(std::string_view tag);
  // The first active component of a class, or nullptr.
  Component* find_first(const ClassDef& def) const;
  template <class T>
  T* find_first() const;

  // Deep-copies `original` (children and components, references inside the
  // copied tree remapped) at a world position and rotation; the copy is active.
  GameObject& instantiate(const GameObject& original, Vec3 position, float rotation);

  // Readies, on the calling thread, the memory of `copies` copies of every
  // template (their objects, components and lists) and room in the tag index
  // for them, so that the first spawns of a kind do not reach the heap.
  void stock_for_copies(std::size_t copies);

  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::size_t live_objects() const;
  // Changes whenever an object or a component comes or goes, to a value no
  // scene had before: what is worked out from the scene's objects and their
  // components (not their flags) holds while it stays the same.
  std::uint64_t layout() const { return layout_; }

  // Frame-loop phases.
  void wake_and_create();
  void physics_tick();
  void frame_tick();
  void resume_routines();
  void flush_destroyed();

  // Bookkeeping called by objects and components.
  void add_routine(Component& owner, Routine::Handle handle);
  void index_component(Component& c);
  void retag(GameObject& o, const std::string& old_tag);
  std::size_t routine_count() const { return routines_.size(); }
  // Every routine started in this scene so far.
  std::uint64_t routines_started() const { return routines_started_; }

  // Moves the persistent root objects (with their children and routines) into `next`.
  void hand_over_persistent(Scene& next);

 private:
  friend class GameObject;
  struct RoutineEntry {
    Component* owner;
    ObjRef owner_object;
    Routine::Handle handle;
    double due;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void unindex(GameObject& o);
  void remove_destroyed();
  // Rebuilds the ticker lists when objects or components came or went.
  void refresh_tickers();
  template <class Hook>
  void tick(const std::vector<Component*>& list, Hook hook);
  void destroy_routines_of(const GameObject& o);
  // What copies of templates will add to the scene's lists.
  struct CopyRoom {
    std::size_t objects = 0, components = 0;
    std::unordered_map<std::string_view, std::size_t> tags;
    std::unordered_map<const ClassDef*, std::size_t> classes;
  };
  void stock_tree(const GameObject& o, std::size_t copies, CopyRoom& room);
  GameObject& copy_tree(const GameObject& original, GameObject* parent, struct Remap& remap,
                        std::vector<std::pair<const Component*, Component*>>& pairs);

  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unordered_map<std::string, std::vector<GameObject*>, Hash, std::equal_to<>> by_tag_;
  std::unordered_map<const ClassDef*, std::vector<Component*>> by_class_;
  std::vector<GameObject*> tag_scratch_;
  // What instantiate copied (object and component, original and copy), kept for the next copy.
  std::vector<std::pair<const GameObject*, GameObject*>> copied_scratch_;
  std::vector<std::pair<const Component*, Component*>> pairs_scratch_;
  std::vector<RoutineEntry> routines_;
  std::uint64_t routines_started_ = 0;
  std::unique_ptr<ScenePhysics> physics_;
  bool has_destroyed_ = false;
  bool has_new_ = true;
  // The created components whose class has a frame / physics hook, in object
  // and component order. Rebuilt before a tick after any object or component
  // came or went, or a component was created, so they never hold a removed
  // component and miss no created one.
  std::vector<Component*> frame_tickers_;
  std::vector<Component*> physics_tickers_;
  bool tickers_dirty_ = true;
  std::uint64_t layout_;
  // An object or a component came or went.
  void changed();
};

}  // namespace eng
