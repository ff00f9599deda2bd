// EventInput: SDL's input events as engine input, the same in the desktop
// window and in the web page.
//
// A left click or a touch is a press at its point of the letterboxed 1280x720
// picture (the press router hands it to the button under it, else it counts as
// "Fire1"). The keys and game controllers work the keyboard focus ring of the
// topmost layer's buttons: the arrows, Tab / Shift+Tab, the D-pad and the left
// stick move the focus, Enter presses the focused button, Space and A press it
// or jump, Escape, the Android back key and B are back, Start is Start (the
// ride's pause). Controllers are opened as they are plugged in (those present
// at start-up arrive as plug-ins too) and closed as they are pulled out.
#pragma once

#include <SDL.h>

#include <vector>

namespace eng {

class Engine;

class EventInput {
 public:
  // With `one_press_per_touch`, fingers that come down while one is already
  // down press nothing (a page on a phone: a palm is one tap); otherwise each
  // finger presses.
  EventInput(Engine& engine, SDL_Window* window, bool one_press_per_touch);
  ~EventInput();
  EventInput(const EventInput&) = delete;
  EventInput& operator=(const EventInput&) = delete;

  // Starts SDL's game controller part if it is not running; false (the
  // keyboard, mouse and touch still work) when it cannot start.
  static bool start_controllers();

  // Turns `e` into engine input when it is an input event; false for the
  // events the loop handles itself (window, quit, render resets).
  bool handle(const SDL_Event& e);

  // The controllers open now.
  std::size_t controllers() const { return pads_.size(); }

 private:
  void press(float window_x, float window_y);
  void key(const SDL_KeyboardEvent& k);
  void pad_button(Uint8 button);
  void pad_stick(Uint8 axis, Sint16 value);

  Engine& engine_;
  SDL_Window* window_;
  bool one_press_per_touch_;
  int fingers_ = 0;
  std::vector<SDL_GameController*> pads_;
  int stick_x_ = 0, stick_y_ = 0;
};

}  // namespace eng
