/*
 * Owns the objects of a scene in one vector, while the tag and class indexes and the ticker lists
 * point into it with raw pointers. Creating or destroying mostly sets flags, and the phases do the
 * work later: wake_and_create runs the first hooks, the ticks call created components,
 * resume_routines continues due coroutines and flush_destroyed frees what was marked. An object
 * must therefore leave the indexes before it is freed, and changed() must follow so that the
 * ticker lists are rebuilt before their next use.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/core/ScenePhysics.h"

namespace eng {

namespace {

// One counter serves all scenes, so a value is not shared between two of them; being atomic, it
// stays unique across threads too.
std::uint64_t next_layout() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

}  // namespace

// make_physics receives a scene still under construction: the members declared after physics_,
// such as the flags, the ticker lists and layout_, are not initialised yet.
Scene::Scene(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), physics_(engine.parts().make_physics(*this)), layout_(next_layout()) {
  tag_scratch_.reserve(128);  // tag lookups in steady frames then never grow it
}

void Scene::changed() {
  tickers_dirty_ = true;
  layout_ = next_layout();
}

Scene::~Scene() {
  // Coroutine frames go first, so that the destructors of their locals run while the objects still
  // exist. The two loops after this one finish release_instance for the whole scene before the
  // first on_destroy.
  for (auto& r : routines_) r.handle.destroy();
  routines_.clear();
  for (auto& o : objects_)
    for (auto& c : o->components_) c->release_instance();
  for (auto& o : objects_)
    for (auto& c : o->components_) c->on_destroy();
  // physics_ is declared after objects_ and would be destroyed before it; clearing here lets the
  // objects go while the physics world still exists.
  objects_.clear();
}

// The returned reference stays valid when objects_ grows, since the vector moves only the owning
// pointers. No hook runs here; has_new_ leaves that to the next wake_and_create.
GameObject& Scene::create_object(std::string name, std::string tag, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), std::move(tag)));
  GameObject& o = *objects_.back();
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  by_tag_[o.tag()].push_back(&o);
  has_new_ = true;
  changed();
  return o;
}

GameObject* Scene::find(std::string_view name) const {
  // Objects from the scene file win over ones made at run time with the same name; the second pass
  // takes any that is left. Both passes scan linearly and include inactive objects.
  for (const auto& o : objects_)
    if (o->from_file() && !o->destroyed() && o->name() == name) return o.get();
  for (const auto& o : objects_)
    if (!o->destroyed() && o->name() == name) return o.get();
  return nullptr;
}

GameObject* Scene::find_with_tag(std::string_view tag) const {
  auto it = by_tag_.find(tag);
  if (it == by_tag_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (o->active_in_hierarchy()) return o;
  return nullptr;
}

const std::vector<GameObject*>& Scene::find_all_with_tag(std::string_view tag) {
  tag_scratch_.clear();
  auto it = by_tag_.find(tag);
  if (it != by_tag_.end())
    for (GameObject* o : it->second)
      if (o->active_in_hierarchy()) tag_scratch_.push_back(o);
  return tag_scratch_;
}

Component* Scene::find_first(const ClassDef& def) const {
  auto it = by_class_.find(&def);
  if (it == by_class_.end()) return nullptr;
  for (Component* c : it->second)
    if (c->object().active_in_hierarchy()) return c;
  return nullptr;
}

std::size_t Scene::live_objects() const { return objects_.size(); }

void Scene::index_component(Component& c) { by_class_[&c.class_def()].push_back(&c); }

// The object must already carry its new tag, as the second step reads it from there. It joins the
// end of that tag's list, behind the objects find_with_tag tries first.
void Scene::retag(GameObject& o, const std::string& old_tag) {
  auto& v = by_tag_[old_tag];
  v.erase(std::remove(v.begin(), v.end(), &o), v.end());
  by_tag_[o.tag()].push_back(&o);
}

// Builds the objects and empty components of the copy, parent before children, and records each
// original with its copy. Field values are left to instantiate, because a field may refer to an
// object of the tree that has not been copied yet.
GameObject& Scene::copy_tree(const GameObject& original, GameObject* parent, Remap& remap,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
  GameObject& copy = create_object(original.name(), original.tag(), parent);
  copy.active_ = original.active_;
  copy.local_ = original.local_;
  copy.rotation_ = original.rotation_;
  remap.map.emplace_back(&original, &copy);
  copy.components_.reserve(original.components_.size());
  for (const auto& c : original.components_) {
    const ClassDef& def = c->class_def();
    Component& nc = copy.add(def.create(), def);
    pairs.emplace_back(c.get(), &nc);
  }
  // Children are listed in the original's order; the vector may grow while
  // copying (the copies after them are not copied again).
  const std::size_t kids = original.children_.size();
  for (std::size_t i = 0; i < kids; ++i)
    if (GameObject* child = original.children_[i]; !child->destroyed()) copy_tree(*child, &copy, remap, pairs);
  return copy;
}

void Scene::stock_for_copies(std::size_t copies) {
  CopyRoom room;
  for (const auto& o : objects_)
    if (o->is_template() && !o->destroyed()) {
      CopyRoom one;
      stock_tree(*o, copies, one);
      room.objects += one.objects;
      room.components += one.components;
      // The counts cover all copies, so dividing gives one tree again: 3 objects for 10 copies
      // count 30, and 30 / 10 = 3. The max avoids a division by zero when copies is 0. As reserve
      // never shrinks, the scratch lists end up fitting the largest template.
      copied_scratch_.reserve(one.objects / std::max<std::size_t>(1, copies));
      pairs_scratch_.reserve(one.components / std::max<std::size_t>(1, copies));
      for (const auto& [tag, n] : one.tags) room.tags[tag] += n;
      for (const auto& [def, n] : one.classes) room.classes[def] += n;
    }
  objects_.reserve(objects_.size() + room.objects);
  for (const auto& [tag, n] : room.tags) {
    auto& list = by_tag_[std::string(tag)];
    list.reserve(list.size() + n);
  }
  for (const auto& [def, n] : room.classes) {
    auto& list = by_class_[def];
    list.reserve(list.size() + n);
  }
}

// Sizes must match what copy_tree asks for. For 10 copies of an object with 2 components this
// stocks 10 object blocks, 10 blocks for each component's class and 10 arrays of 2 component
// pointers.
void Scene::stock_tree(const GameObject& o, std::size_t copies, CopyRoom& room) {
  RecycledBlocks::add_stock(sizeof(GameObject), copies);
  for (const auto& c : o.components_) {
    RecycledBlocks::add_stock(c->class_def().size, copies);
    room.classes[&c->class_def()] += copies;
  }
  if (!o.components_.empty()) RecycledBlocks::add_stock(o.components_.size() * sizeof(o.components_[0]), copies);
  room.objects += copies;
  room.components += o.components_.size() * copies;
  room.tags[o.tag()] += copies;
  for (const GameObject* child : o.children_)
    if (!child->destroyed()) stock_tree(*child, copies, room);
}

GameObject& Scene::instantiate(const GameObject& original, Vec3 position, float rotation) {
  // The lists of a copy keep their room for the next (a ride copies its
  // spawns' templates again and again).
  Remap remap;
  // The members stay empty while the copy runs, so a nested call would fill lists of its own
  // instead of clearing these.
  remap.map.swap(copied_scratch_);
  remap.map.clear();
  std::vector<std::pair<const Component*, Component*>> pairs;
  pairs.swap(pairs_scratch_);
  pairs.clear();
  GameObject& root = copy_tree(original, nullptr, remap, pairs);
  remap.sort();
  // Fields are copied only once the whole tree is recorded and the map sorted, so references to
  // any part of it can be remapped.
  for (auto& [from, to] : pairs)
    for (const auto& f : from->class_def().fields) f.copy(from, to, remap);
  copied_scratch_.swap(remap.map);
  pairs_scratch_.swap(pairs);
  // Templates are inactive, so the root is switched on here; its children keep their own flags.
  // The root has no parent, which makes its local position the world position.
  root.active_ = true;
  root.local_ = position;
  root.rotation_ = rotation;
  return root;
}

void Scene::wake_and_create() {
  if (!has_new_) return;
  // Cleared before the hooks, so that an object created by one sets it again for the next pass.
  // Inactive objects are skipped below and need the flag set anew once they are active.
  has_new_ = false;
  // Objects made during these hooks join the next pass.
  const std::size_t n = objects_.size();
  // Waking is a pass of its own, so on_create runs after the active objects of this pass have had
  // on_wake. Indexes are used because a hook may grow either vector.
  for (std::size_t i = 0; i < n; ++i) {
    GameObject& o = *objects_[i];
    if (o.destroyed_ || !o.active_in_hierarchy()) continue;
    for (std::size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      if (!c.woken_) {
        // Set before the call, so the hook cannot run a second time for this component.
        c.woken_ = true;
        c.on_wake();
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    GameObject& o = *objects_[i];
    if (o.destroyed_ || !o.active_in_hierarchy()) continue;
    for (std::size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      if (c.woken_ && !c.created_) {
        c.created_ = true;
        tickers_dirty_ = true;  // it ticks from now on
        c.on_create();
      }
    }
  }
}

void Scene::refresh_tickers() {
  if (!tickers_dirty_) return;
  tickers_dirty_ = false;
  frame_tickers_.clear();
  physics_tickers_.clear();
  std::size_t components = 0;
  // The count of all components is an upper limit for both lists, so the pushes below do not
  // reallocate. With 200 components a list that is too small gets room for 300.
  for (const auto& o : objects_) components += o->components_.size();
  // With room to spare, so a few more objects do not grow the lists again.
  if (frame_tickers_.capacity() < components) frame_tickers_.reserve(components + components / 2);
  if (physics_tickers_.capacity() < components) physics_tickers_.reserve(components + components / 2);
  // Only created components tick: the components of templates and of objects
  // not yet switched on (most of a ride's) are left out until they are created.
  for (const auto& o : objects_)
    for (const auto& c : o->components_) {
      if (!c->created_) continue;
      if (c->class_def_->ticks_frame) frame_tickers_.push_back(c.get());
      if (c->class_def_->ticks_physics) physics_tickers_.push_back(c.get());
    }
}

// Calls `hook` on the created components of `list` whose object is active. An
// object's activity is read once for its run of components, as one pass over
// the object would.
template <class Hook>
void Scene::tick(const std::vector<Component*>& list, Hook hook) {
  const GameObject* last = nullptr;
  bool active = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component& c = *list[i];
    if (!c.created_) continue;
    const GameObject& o = *c.object_;
    if (&o != last) {
      last = &o;
      // A hook that switches its own object off does not stop the object's remaining components in
      // this tick, but an object further down the list is checked when its turn comes.
      active = !o.destroyed_ && o.active_in_hierarchy();
    }
    if (active) (c.*hook)();
  }
}

void Scene::physics_tick() {
  refresh_tickers();
  tick(physics_tickers_, &Component::on_physics);
}

void Scene::frame_tick() {
  refresh_tickers();
  tick(frame_tickers_, &Component::on_frame);
}

// Takes over the handle. The coroutine must already have reached its first wait, whose length is
// read here: at time 10 with a wait of 1 it is due at 11. Without a wait the length is 0 and it is
// due at once.
void Scene::add_routine(Component& owner, Routine::Handle handle) {
  const double now = engine_->time().now();
  routines_.push_back({&owner, owner.object().ref(), handle, now + handle.promise().wait_seconds});
  ++routines_started_;
}

void Scene::resume_routines() {
  const double now = engine_->time().now();
  // Routines started while resuming wait for the next pass.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& r = routines_[i];
    if (!r.handle) continue;
    if (!r.owner_object.get()) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly
    // less than 1.0 and still meet a wait of 1.
    if (now + 1e-9 < r.due) continue;
    Routine::Handle h = r.handle;
    h.resume();
    // `routines_` may have grown: re-read the entry by index.
    RoutineEntry& e = routines_[i];
    // final_suspend always suspends, so a finished frame stays allocated until it is destroyed
    // here.
    if (h.done()) {
      h.destroy();
      e.handle = {};
    } else {
      // The next wait counts from the current time, not from the old due time: a routine due at
      // 1.0 but resumed at 1.01 that waits 1 second is due at 2.01.
      e.due = engine_->time().now() + h.promise().wait_seconds;
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// Entries are only emptied here; remove_destroyed erases them after its loop.
void Scene::destroy_routines_of(const GameObject& o) {
  for (auto& r : routines_)
    if (r.handle && r.owner_object.get() == &o) {
      r.handle.destroy();
      r.handle = {};
    }
}

// The emptied lists stay in the maps with their capacity, ready for later objects of the same tag
// or class.
void Scene::unindex(GameObject& o) {
  auto& v = by_tag_[o.tag()];
  v.erase(std::remove(v.begin(), v.end(), &o), v.end());
  for (const auto& c : o.components_) {
    auto& list = by_class_[&c->class_def()];
    list.erase(std::remove(list.begin(), list.end(), c.get()), list.end());
  }
}

void Scene::flush_destroyed() {
  remove_destroyed();
  // The ticker lists follow this frame's arrivals and removals now, not in the
  // next frame's first tick.
  refresh_tickers();
}

void Scene::remove_destroyed() {
  if (!has_destroyed_) return;
  has_destroyed_ = false;
  for (auto& o : objects_) {
    if (!o->destroyed_) continue;
    destroy_routines_of(*o);
    for (auto& c : o->components_) c->release_instance();
    for (auto& c : o->components_) c->on_destroy();
    unindex(*o);
    // A destroyed parent takes its child list with it, so only a surviving parent needs the
    // pointer removed. Reading parent_ is possible because nothing is freed until the loop has
    // ended.
    if (o->parent_ && !o->parent_->destroyed_) {
      auto& siblings = o->parent_->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), o.get()), siblings.end());
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
  changed();
}

void Scene::hand_over_persistent(Scene& next) {
  std::vector<std::unique_ptr<GameObject>> keep;
  // A child goes along when any ancestor is persistent and not destroyed, even if it is not marked
  // itself.
  auto is_kept = [](const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent_)
      if (p->persistent_ && !p->destroyed_) return true;
    return false;
  };
  for (auto& o : objects_)
    if (is_kept(*o)) {
      unindex(*o);
      o->move_to(next);
      next.by_tag_[o->tag()].push_back(o.get());
      for (auto& c : o->components_) next.index_component(*c);
      keep.push_back(std::move(o));
    }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
  // Runs after the objects have moved, since an owner's scene tells which routines go along. The
  // handle is emptied so that this scene does not destroy a coroutine that `next` now owns.
  for (auto& r : routines_)
    if (r.handle && r.owner_object.get() && &r.owner_object.get()->scene() == &next) {
      next.routines_.push_back(r);
      r.handle = {};
    }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
  for (auto& o : keep) next.objects_.push_back(std::move(o));
  // Both scenes need this: the ticker lists here still point at components that have left, and
  // those of `next` lack them.
  changed();
  next.changed();
}

}  // namespace eng
