// PhysicsRig: an engine on an empty scene with helpers to place colliders and
// bodies, and a component that records the contacts its object receives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {

class ContactRecorder : public eng::Component {
 public:
  std::vector<std::string> events;              // "trigger:Other" or "collision:Other"
  std::vector<std::string>* journal = nullptr;  // also gets "Self>trigger:Other", outliving the object
  bool destroy_other = false;

  void on_trigger(eng::GameObject& other) override { note("trigger:", other); }
  void on_collision(eng::GameObject& other) override { note("collision:", other); }
  static void reflect(eng::ClassBuilder<ContactRecorder>&) {}

 private:
  void note(const char* kind, eng::GameObject& other) {
    events.push_back(kind + other.name());
    if (journal) journal->push_back(object().name() + ">" + kind + other.name());
    if (destroy_other) other.destroy();
  }
};

// How an object takes part: a dynamic body, moved by its transform, or never moved.
enum class Kind { dynamic, kinematic, fixed };

class PhysicsRig {
 public:
  PhysicsRig() {
    dir_.scene("Empty", R"({"objects":[]})");
    engine_ = std::make_unique<eng::Engine>(dir_.config(), eng::platform_parts());
    engine_->registry().add<ContactRecorder>("ContactRecorder");
    engine_->start("Empty");
  }

  eng::Engine& engine() { return *engine_; }
  eng::Scene& scene() { return *engine_->scene(); }

  // A 1x1 box collider with a recorder; dynamic ones float (no gravity).
  eng::GameObject& box(const std::string& name, Kind kind, bool trigger, eng::Vec2 at,
                       eng::GameObject* parent = nullptr) {
    eng::GameObject& o = scene().create_object(name, "Untagged", parent);
    o.set_local_position({at.x, at.y, 0});
    if (kind == Kind::dynamic) o.add<eng::RigidBody>().gravity_scale = 0;
    o.add<eng::BoxCollider>().trigger = trigger;
    o.add<ContactRecorder>();
    return o;
  }

  static std::vector<std::string>& events(eng::GameObject& o) { return o.get<ContactRecorder>()->events; }

  // Physics frames of one 0.02 s step each.
  void frames(int n) { step_frames(*engine_, n, eng::Time::fixed_delta); }

 private:
  TempContent dir_;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace test
