// Widget: a component placed on the screen overlay (1280x720 reference, y down).
//
// Its rectangle is anchored to the rectangle of the nearest parent widget, or
// to the whole overlay: `anchor` is a point of that rectangle (0,0 top left,
// 1,1 bottom right), `position` the offset of the widget's `pivot` from it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace eng {

class Widget : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0, 0};  // the anchored position, reference pixels
  Vec2 size{100, 100};
  std::int32_t layer = 0;  // overlay layers draw in order; within one, scene order

  // The widget's rectangle on the reference overlay.
  Rect rect() const;
  std::optional<Rect> layout_rect() const override { return rect(); }
  // The rectangle its children anchor to.
  static Rect parent_rect(const GameObject& object);
};

template <class T>
class ClassBuilder;

// Registers the widget fields on a derived class's table.
template <class T>
void reflect_widget(ClassBuilder<T>& c) {
  c.field("anchor", &Widget::anchor)
      .field("pivot", &Widget::pivot)
      .field("position", &Widget::position)
      .field("size", &Widget::size)
      .field("layer", &Widget::layer);
}

}  // namespace eng
