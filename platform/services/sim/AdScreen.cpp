/*
 * Runs an advert as a small state machine: showing, then ended once tick() has added up its
 * length, then gone. The close control, the early-close plan and the auto-close timer all leave
 * through finish(), which tells on_close whether the end was reached. draw() only reads this state
 * and paints from back to front.
 */
#include "platform/services/sim/AdScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Canvas.h"

namespace eng {

void AdScreen::open(Kind kind, Picture creative, double seconds, double auto_close, Plan plan, Hooks hooks) {
  showing_ = true;
  kind_ = kind;
  creative_ = std::move(creative);
  length_ = seconds;
  elapsed_ = 0;
  auto_close_ = auto_close;
  ended_ = false;
  plan_ = plan;
  hooks_ = std::move(hooks);
}

bool AdScreen::close(bool force) {
  if (!showing_) return false;
  if (kind_ == Kind::interstitial && !ended_ && !force) return false;  // still in its wait
  finish(ended_);
  return true;
}

void AdScreen::finish(bool ended) {
  showing_ = false;
  // The hooks are moved out and showing_ cleared before the call, so on_close may open the next
  // advert on this screen without losing the new hooks.
  Hooks hooks = std::move(hooks_);
  hooks_ = {};
  if (hooks.on_close) hooks.on_close(ended);
}

void AdScreen::press(Vec2 point) {
  if (!showing_) return;
  if (close_rect.contains(point)) {
    close();
  } else if (hooks_.on_click) {
    hooks_.on_click();
  }
}

void AdScreen::tick(float unscaled_dt) {
  if (!showing_) return;
  // An early close happens on the first tick: on_end is not called and on_close gets false. The
  // plan has no effect on an interstitial.
  if (plan_ == Plan::close_early && kind_ == Kind::video) {
    finish(false);
    return;
  }
  elapsed_ += unscaled_dt;
  if (!ended_ && elapsed_ + 1e-9 >= length_) {
    ended_ = true;
    if (kind_ == Kind::video && hooks_.on_end) hooks_.on_end();
  }
  // With a length of 5 and an auto_close of 2, the end comes at 5 s and the close at 7 s. With an
  // auto_close of 0 both fall in the same tick.
  if (ended_ && auto_close_ >= 0 && elapsed_ + 1e-9 >= length_ + auto_close_) finish(true);
}

std::string AdScreen::countdown() const {
  if (!showing_ || ended_) return {};
  // Rounds up, so 4.7 s left reads 5. The floor of 1 keeps a zero from showing before the end has
  // been ticked.
  const int left = static_cast<int>(std::ceil(length_ - elapsed_ - 1e-9));
  return (kind_ == Kind::video ? "Reward in " : "Close in ") + std::to_string(left < 1 ? 1 : left);
}

void AdScreen::draw(Canvas& canvas) const {
  if (!showing_) return;
  canvas.fill({0, 0, overlay_width, overlay_height}, {16, 12, 28, 255});
  if (creative_) {
    canvas.picture(creative_, {0, 0, overlay_width, overlay_height});
  } else {
    canvas.text(kind_ == Kind::video ? "Video advert" : "Advert", {overlay_width / 2, overlay_height / 2}, 48,
                {255, 255, 255, 255});
  }
  // A video's progress along the bottom, from its own time.
  if (kind_ == Kind::video && length_ > 0) {
    // The clamp holds the bar at full while a finished video waits to close.
    const double done = std::clamp(elapsed_ / length_, 0.0, 1.0);
    canvas.fill(progress_rect, {43, 33, 64, 160}, progress_rect.h / 2);
    canvas.fill({progress_rect.x, progress_rect.y, progress_rect.w * static_cast<float>(done), progress_rect.h},
                {255, 255, 255, 255}, progress_rect.h / 2);
  }
  // The countdown sits beside the network's "AD" badge in the creative's corner.
  const std::string count = countdown();
  if (!count.empty()) {
    canvas.fill(countdown_rect, {0, 0, 0, 170}, 16);
    canvas.text(count, {countdown_rect.x + countdown_rect.w / 2, countdown_rect.y + countdown_rect.h / 2}, 32,
                {255, 255, 255, 255});
  }
  // The close control: dimmed while an interstitial still waits.
  const bool usable = kind_ == Kind::video || ended_;
  canvas.fill(close_rect, usable ? Color{0, 0, 0, 200} : Color{0, 0, 0, 90}, 48);
  canvas.text("X", {close_rect.x + close_rect.w / 2, close_rect.y + close_rect.h / 2}, 52,
              usable ? Color{255, 255, 255, 255} : Color{160, 160, 160, 255});
}

}  // namespace eng
