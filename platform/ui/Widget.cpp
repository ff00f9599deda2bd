/*
 * Finds a widget's rectangle from its nearest ancestor that has one, which is worked out the same
 * way, up to the overlay.
 */
#include "platform/ui/Widget.h"

#include "platform/core/GameObject.h"

namespace eng {

Rect Widget::parent_rect(const GameObject& object) {
  for (const GameObject* p = object.parent(); p; p = p->parent())
    for (const auto& c : p->components())
      if (const std::optional<Rect> r = c->layout_rect()) return *r;
  return {0, 0, overlay_width, overlay_height};
}

Rect Widget::rect() const {
  const Rect p = parent_rect(object());
  // Default anchor, pivot and size under the overlay give x = 640 - 50 = 590, y = 310.
  return {p.x + anchor.x * p.w + position.x - pivot.x * size.x, p.y + anchor.y * p.h + position.y - pivot.y * size.y,
          size.x, size.y};
}

}  // namespace eng
