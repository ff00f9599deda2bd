#include "run/world/TextOnSpotScript.h"

#include <charconv>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widget.h"
#include "run/ride/Coin_Genrator.h"

namespace {

// Shortest text that reads back as the same float ("518", "-12.5").
std::string float_text(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

}  // namespace

void TextOnSpotScript::on_frame() {
  auto* widget = object().get<eng::Widget>();
  if (!widget) return;  // only overlay objects have an anchored position
  const bool moving = Coin_Genrator::instance && Coin_Genrator::instance->run;
  if (speed > 0.0f && moving) widget->position.x -= speed * engine().time().delta();
  engine().log().info("object x  :" + float_text(widget->position.x));
  if (widget->position.x < wrap_limit) widget->position = {reentry_x, widget->position.y};
}
