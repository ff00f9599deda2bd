// InputRouter: where the frame's presses go once a modal overlay has not taken
// them (the buttons of the scene, platform/ui), and the automation clicks
// queued for the next frame.
#pragma once

#include <string>

namespace eng {

class Engine;

class InputRouter {
 public:
  virtual ~InputRouter() = default;
  // Delivers this frame's presses and the queued clicks (step 1 of the frame).
  virtual void route(Engine& engine) = 0;
  // Queues a click of the control bound to `action` for the next frame; an
  // error text when there is none, else empty.
  virtual std::string queue_click(Engine& engine, const std::string& action) = 0;
  // Forgets queued clicks (a modal overlay took this frame's input).
  virtual void drop_queued() = 0;
  // The action of the control the keyboard focus shows on, empty when hidden.
  virtual std::string focused_action() const { return {}; }
};

}  // namespace eng
