// ScenePhysics: the physics world of one scene as the frame loop sees it. The
// engine steps it at the fixed physics rate and then has it call the contact
// hooks; the Box2D world (platform/physics) is the one the platform provides.
#pragma once

namespace eng {

class ScenePhysics {
 public:
  virtual ~ScenePhysics() = default;
  // One physics step of `dt` seconds.
  virtual void step(float dt) = 0;
  // Calls the contact hooks for the contacts begun in the last step.
  virtual void dispatch_contacts() = 0;
};

}  // namespace eng
