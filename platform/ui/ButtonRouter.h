// ButtonRouter: presses to the scene's buttons. A press goes to the topmost
// active button it lands on (buttons in overlay layer order, then scene
// order); a press on no button counts as "Fire1". Queued automation clicks run
// the action of the active button bound to them. Once a press has asked for
// another scene, later presses of the frame do nothing (a log line says so).
#pragma once

#include <string>
#include <vector>

#include "platform/core/InputRouter.h"

namespace eng {

class Button;

class ButtonRouter : public InputRouter {
 public:
  void route(Engine& engine) override;
  std::string queue_click(Engine& engine, const std::string& action) override;
  void drop_queued() override { pending_clicks_.clear(); }

  // Active buttons of the scene in overlay draw order (topmost last).
  static std::vector<Button*> active_buttons(Engine& engine);

 private:
  // Runs the button's action unless a scene load is already pending.
  void press(Engine& engine, Button& button);

  std::vector<std::string> pending_clicks_;
};

}  // namespace eng
