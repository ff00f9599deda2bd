// ButtonRouter: presses to the scene's buttons. A press goes to the topmost
// active button it lands on (buttons in overlay layer order, then scene
// order); a press on no button counts as "Fire1". Queued automation clicks run
// the action of the active button bound to them. Once a press has asked for
// another scene, later presses of the frame do nothing (a log line says so).
//
// Keyboard and game controller: the focus sits on one of the screen's buttons
// (the active ones of the topmost layer, leaving out full-screen blockers and
// buttons marked not focusable) and is drawn as a ring. When the screen's
// buttons change it starts on the screen's main button, shown; on a screen
// without one it shows on the first button for a player working the keyboard
// or a controller (their last press was a key or a button), and is hidden for
// a mouse or touch player; a mouse or touch press hides it. The arrow keys
// move it to the nearest button that way, Tab and Shift+Tab go through the
// buttons in reading order (a hidden focus first shows itself); Enter, Space,
// A and Start press the focused button while it shows. While it is hidden,
// Space and A are "Fire1" (the jump) and Start is the back key (the pause).
//
// The back key closes the topmost screen first: when that screen has a cancel
// button (a panel's close, a dialog's "no"), back presses it and goes no
// further; otherwise the scene hears it (the home screen's exit dialog, the
// ride's pause).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/InputRouter.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Overlay.h"

namespace eng {

class Button;

class ButtonRouter : public InputRouter, public Overlay {
 public:
  void route(Engine& engine) override;
  std::string queue_click(Engine& engine, const std::string& action) override;
  void drop_queued() override { pending_clicks_.clear(); }
  std::string focused_action() const override;

  // Active buttons of the scene in overlay draw order (topmost last).
  static std::vector<Button*> active_buttons(Engine& engine);

  // The focus ring, drawn above the scene and below provider screens.
  bool showing() const override;
  bool modal() const override { return false; }
  void draw(Canvas& canvas) const override;
  int z() const override { return 50; }
  std::uint64_t look() const override;

 private:
  // Runs the button's action unless a scene load is already pending.
  void activate(Engine& engine, Button& button);
  Button* focused() const;
  void follow_screen(const std::vector<Button*>& screen);
  // Shows a hidden focus (on the main button, else the first); true when it was hidden.
  bool show(const std::vector<Button*>& screen);
  void move(Input::Command c, const std::vector<Button*>& screen);
  void command(Engine& engine, Input::Command c, const std::vector<Button*>& screen);
  // The screen's cancel button, or none.
  static Button* cancel_of(const std::vector<Button*>& screen);

  // Fill `out` (cleared first) without allocating once it has room.
  static void collect_active(Engine& engine, std::vector<Button*>& out);
  // The same, from the scene's buttons noted while its layout stays the same.
  void collect_active_now(Engine& engine, std::vector<Button*>& out);
  static void collect_focusable(const std::vector<Button*>& active, std::vector<Button*>& out);

  std::vector<Button*> active_, focusable_;  // this frame's buttons, room kept between frames
  std::vector<Button*> buttons_;             // each object's button, in scene order
  std::uint64_t buttons_layout_ = 0;         // the scene layout they were taken from
  std::vector<std::string> pending_clicks_;
  std::vector<ObjRef> screen_;  // the focusable buttons of the last frame
  ObjRef focus_;                // the focused button's object
  bool visible_ = false;
  bool keys_ = false;        // the last press was a key or a controller button
  bool registered_ = false;  // the ring is among the engine's overlays
};

}  // namespace eng
