// DrawClasses: the one table the renderer dispatches on. Each component class
// the renderer draws or reads is looked up once per scene registry; a
// component's kind is then one comparison of its class table, with no
// dynamic_cast on the draw path.
#pragma once

#include "platform/core/Registry.h"

namespace eng {

enum class DrawKind { none, sprite, emitter, image, label, animator };

class DrawClasses {
 public:
  explicit DrawClasses(const Registry& registry);

  DrawKind kind(const ClassDef& def) const {
    if (&def == sprite_) return DrawKind::sprite;
    if (&def == emitter_) return DrawKind::emitter;
    if (&def == image_) return DrawKind::image;
    if (&def == label_) return DrawKind::label;
    if (&def == animator_) return DrawKind::animator;
    return DrawKind::none;
  }

 private:
  const ClassDef* sprite_;
  const ClassDef* emitter_;
  const ClassDef* image_;
  const ClassDef* label_;
  const ClassDef* animator_;
};

}  // namespace eng
