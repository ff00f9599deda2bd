// Input: what went down in this frame ("Fire1", the back key) and the pointer
// presses that the loop hands to buttons first.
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
  enum class Press { fire1, back, pointer };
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
  // A press at a point of the 1280x720 reference overlay (mouse or touch).
  void press_pointer(Vec2 point) {
    pending_pointer_.push_back(point);
    if (observer) observer(Press::pointer, point);
  }

  // Frame side.
  bool fire1_down() const { return fire1_; }
  bool back_down() const { return back_; }

  // Loop side: take the pending presses into this frame.
  void begin_frame() {
    fire1_ = pending_fire1_;
    back_ = pending_back_;
    pending_fire1_ = pending_back_ = false;
    pointer_.swap(pending_pointer_);
    pending_pointer_.clear();
  }
  const std::vector<Vec2>& pointer_presses() const { return pointer_; }
  // A press that landed on no button counts as "Fire1".
  void add_fire1() { fire1_ = true; }
  // A modal screen (a shown advert) took this frame's presses.
  void swallow() {
    fire1_ = back_ = false;
    pointer_.clear();
  }

 private:
  bool fire1_ = false, back_ = false;
  bool pending_fire1_ = false, pending_back_ = false;
  std::vector<Vec2> pointer_, pending_pointer_;
};

}  // namespace eng
