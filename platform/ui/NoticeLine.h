// NoticeLine: one line of text shown over the bottom of the screen for a few seconds, above the game.
//
// The platform's word to the player about something outside the game (the
// page telling that progress is not being saved). It takes no presses: taps
// and clicks go on to the game under it. Its time runs in unscaled frame time,
// so a paused ride does not hide it early and a page standing still keeps it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Overlay.h"
#include "platform/core/Rect.h"

namespace eng {

class NoticeLine : public Overlay {
 public:
  static constexpr float shown_seconds = 8.0f;
  // The strip it is drawn on, along the bottom edge of the overlay.
  static constexpr Rect strip{40, overlay_height - 84, overlay_width - 80, 60};

  // Shows `text` for shown_seconds from now, in place of what showed.
  void show(std::string text);
  const std::string& text() const { return text_; }
  float seconds_left() const { return left_; }

  bool showing() const override { return left_ > 0; }
  bool modal() const override { return false; }
  void tick(float unscaled_dt) override;
  void draw(Canvas& canvas) const override;
  std::uint64_t look() const override { return shown_; }
  int z() const override { return 100; }

 private:
  std::string text_;
  float left_ = 0;
  std::uint64_t shown_ = 0;  // how many notices were shown: each is a new picture
};

}  // namespace eng
