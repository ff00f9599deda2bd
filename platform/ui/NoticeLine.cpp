#include "platform/ui/NoticeLine.h"

#include <algorithm>
#include <utility>

#include "platform/core/Canvas.h"

namespace eng {

void NoticeLine::show(std::string text) {
  text_ = std::move(text);
  left_ = shown_seconds;
  ++shown_;
}

void NoticeLine::tick(float unscaled_dt) {
  if (left_ > 0) left_ = unscaled_dt < left_ ? left_ - unscaled_dt : 0;
}

void NoticeLine::draw(Canvas& canvas) const {
  if (!showing()) return;
  canvas.fill(strip, {16, 18, 28, 225}, 14);
  // The game's font takes about 0.56 of its size a character: a long line is
  // drawn smaller to stay on the strip.
  const float fits = (strip.w - 40) / (0.56f * static_cast<float>(text_.size()));
  const float size = std::clamp(fits, 14.0f, 24.0f);
  canvas.text(text_, {strip.x + strip.w / 2, strip.y + strip.h / 2}, size, {255, 236, 150, 255});
}

}  // namespace eng
