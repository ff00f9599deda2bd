// Input: what went down in this frame ("Fire1", the back key), whether the
// player left the game (the window lost its focus or was minimised, the page
// was hidden), and the pointer presses that the loop hands to buttons first.
//
// Keyboard and game controller presses that work the screens (moving the
// focus between buttons, pressing the focused one) are kept as commands for
// the press router, which turns them into button presses, "Fire1" or the back
// key. Space and the controller's A press the focused button while the focus
// shows and are "Fire1" (the jump) otherwise; Start presses it or is the back
// key (the ride's pause).
//
// Backends and the automation interface queue presses between frames; the loop
// moves them into the frame state at its first step.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class Input {
 public:
  enum class Press { fire1, back, pointer, leave };
  enum class Command { up, down, left, right, next, previous, accept, accept_or_jump, start };
  // The automation line that makes `c` ("key up", "pad start"), as recordings keep it.
  static const char* script_line(Command c) {
    switch (c) {
      case Command::up: return "key up";
      case Command::down: return "key down";
      case Command::left: return "key left";
      case Command::right: return "key right";
      case Command::next: return "key tab";
      case Command::previous: return "key shift-tab";
      case Command::accept: return "key enter";
      case Command::accept_or_jump: return "key space";
      case Command::start: return "pad start";
    }
    return "";
  }
  // Sees every press as it is queued (a recording of the session).
  std::function<void(Press, Vec2)> observer;

  // Producer side, between frames.
  void press_fire1() {
    pending_fire1_ = true;
    if (observer) observer(Press::fire1, {});
  }
  void press_back() {
    pending_back_ = true;
    if (observer) observer(Press::back, {});
  }
  // The player left the game: the window lost its focus or was minimised, the
  // page was hidden or lost its focus.
  void press_leave() {
    pending_leave_ = true;
    if (observer) observer(Press::leave, {});
  }
  // A press at a point of the 1280x720 reference overlay (mouse or touch).
  void press_pointer(Vec2 point) {
    pending_pointer_.push_back(point);
    if (observer) observer(Press::pointer, point);
  }

  // A key or controller button that works the screens.
  void press_command(Command c) {
    pending_commands_.push_back(c);
    if (command_observer) command_observer(c);
  }
  std::function<void(Command)> command_observer;

  // Frame side.
  bool fire1_down() const { return fire1_; }
  bool back_down() const { return back_; }
  bool left() const { return left_; }

  // Loop side: take the pending presses into this frame.
  void begin_frame() {
    fire1_ = pending_fire1_;
    back_ = pending_back_;
    left_ = pending_leave_;
    pending_fire1_ = pending_back_ = pending_leave_ = false;
    pointer_.swap(pending_pointer_);
    pending_pointer_.clear();
    commands_.swap(pending_commands_);
    pending_commands_.clear();
  }
  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<Vec2>& pointer_presses() const { return pointer_; }
  // A press that landed on no button counts as "Fire1".
  void add_fire1() { fire1_ = true; }
  // A command that works as the back key this frame (Start in the ride).
  void add_back() { back_ = true; }
  // The back key of this frame was taken (it closed a panel).
  void take_back() { back_ = false; }
  // A modal screen (a shown advert) took this frame's presses.
  void swallow() {
    fire1_ = back_ = false;
    pointer_.clear();
    commands_.clear();
  }

 private:
  bool fire1_ = false, back_ = false, left_ = false;
  bool pending_fire1_ = false, pending_back_ = false, pending_leave_ = false;
  std::vector<Vec2> pointer_, pending_pointer_;
  std::vector<Command> commands_, pending_commands_;
};

}  // namespace eng
