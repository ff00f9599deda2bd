// Button: a pressable area of the overlay with a replaceable click action.
// Its look is the Image (and TextLabel children) on the same object.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/ClickAction.h"
#include "platform/ui/Widget.h"

namespace eng {

class Button : public Widget {
 public:
  ClickAction on_click;
  bool interactable = true;
  // The screen's main button: the keyboard and controller focus starts on it.
  bool main = false;
  // False for a button the focus skips (the ride's pause, which Escape and
  // Start reach, so that Space stays the jump).
  bool focusable = true;
  // The button the back key presses while its screen is the topmost: a
  // panel's close, a dialog's "no", the pause panel's resume. The back key
  // closes what is open before the scene hears of it.
  bool cancel = false;

  // True when a press at `point` would go to this button.
  bool takes(Vec2 point) const { return interactable && object().active_in_hierarchy() && rect().contains(point); }

  static void reflect(ClassBuilder<Button>& c) {
    reflect_widget(c);
    c.field("on_click", &Button::on_click)
        .field("interactable", &Button::interactable)
        .field("main", &Button::main)
        .field("focusable", &Button::focusable)
        .field("cancel", &Button::cancel)
        .engine_class();
  }
};

}  // namespace eng
