// Sprite: a picture in the world (1 unit = 1 metre), centred on its object's
// world position by `pivot`, sorted by layer then order. With a tile period it
// repeats side by side every `tile_period` units over `tile_width` units from
// the object's position, for layers that wrap.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Resources.h"

namespace eng {

class Sprite : public Component {
 public:
  Picture picture;
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};  // 0,0 bottom left of the picture; 1,1 top right
  std::int32_t layer = 0;
  std::int32_t order = 0;
  Color color{255, 255, 255, 255};
  bool flip_x = false;
  bool visible = true;
  float tile_period = 0;  // 0: no tiling
  float tile_width = 0;

  // A sprite is at most a kilometre each way (the screen shows some twenty
  // metres), and tiles at least half a metre apart: what is drawn each frame
  // stays a few copies of a bounded picture.
  static void reflect(ClassBuilder<Sprite>& c) {
    c.field("picture", &Sprite::picture)
        .field("size", &Sprite::size, {0, 1000})
        .field("pivot", &Sprite::pivot)
        .field("layer", &Sprite::layer)
        .field("order", &Sprite::order)
        .field("color", &Sprite::color)
        .field("flip_x", &Sprite::flip_x)
        .field("visible", &Sprite::visible)
        .field("tile_period", &Sprite::tile_period, {0.5, 10000, true})
        .field("tile_width", &Sprite::tile_width)
        .engine_class();
  }
};

}  // namespace eng
