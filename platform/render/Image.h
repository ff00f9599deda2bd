// Image: a picture on the overlay, with an override picture (shown instead when
// set), a horizontal fill amount (0 to 1, for bars) and an enabled flag (a
// disabled image is not drawn). A picture-less image draws `color` as a
// rounded panel.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Resources.h"
#include "platform/ui/Widget.h"

namespace eng {

class Image : public Widget {
 public:
  Picture picture;
  Picture override_picture;
  float fill = 1.0f;
  bool enabled = true;
  Color color{255, 255, 255, 255};
  float corner_radius = 0;  // for picture-less panels

  void set_fill(float f) { fill = f < 0 ? 0 : (f > 1 ? 1 : f); }
  const Picture& shown_picture() const { return override_picture ? override_picture : picture; }
  void describe(json& out) const override { out["fill"] = fill; }

  static void reflect(ClassBuilder<Image>& c) {
    reflect_widget(c);
    c.field("picture", &Image::picture)
        .field("override_picture", &Image::override_picture)
        .field("fill", &Image::fill)
        .field("enabled", &Image::enabled)
        .field("color", &Image::color)
        .field("corner_radius", &Image::corner_radius)
        .engine_class();
  }
};

}  // namespace eng
