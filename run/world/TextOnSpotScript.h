// TextOnSpotScript: a text that scrolls left across the screen overlay while
// the ride moves and comes back in from the right once it has gone past the
// left edge. It logs its anchored x every frame.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"

class TextOnSpotScript : public eng::Component {
 public:
  float speed = 0.0f;  // overlay pixels per second; 0 or less keeps the text still
  eng::ObjRef target;  // not read

  static constexpr float wrap_limit = -500.0f;
  static constexpr float reentry_x = 518.0f;

  void on_frame() override;

  static void reflect(eng::ClassBuilder<TextOnSpotScript>& c) {
    c.field("speed", &TextOnSpotScript::speed).field("target", &TextOnSpotScript::target);
  }
};
