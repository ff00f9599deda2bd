// AdScreen: a shown advert, drawn as a full-screen modal overlay: the creative
// picture, a countdown ("Reward in 5" for a rewarded video, "Close in 3" for an
// interstitial) and a close control in the top-right corner.
//
// A rewarded video may be closed at any time; closed before its end it earns
// nothing. An interstitial's close control works once its wait is over. After
// the end (or the wait) the advert closes by itself `auto_close` seconds later
// unless the player closes it first. A press on the picture is a click on the
// advert (the player leaves the application). The back key works as the close
// control. Time is unscaled: pausing the game does not stop an advert, and
// while one is on screen the game itself stands still.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Overlay.h"
#include "platform/core/Rect.h"
#include "platform/core/Resources.h"

namespace eng {

class AdScreen : public Overlay {
 public:
  enum class Kind { video, interstitial };
  // What the simulated player does with the advert.
  enum class Plan { watch, close_early };
  struct Hooks {
    std::function<void()> on_end;              // a video reached its end
    std::function<void(bool ended)> on_close;  // the advert went away
    std::function<void()> on_click;            // the creative was pressed
  };

  static constexpr Rect close_rect{1280 - 16 - 96, 16, 96, 96};
  // Clear of the badge that creatives carry at (16, 16), 64 by 30.
  static constexpr Rect countdown_rect{96, 16, 260, 64};
  static constexpr Rect progress_rect{40, 680, 1200, 12};

  void open(Kind kind, Picture creative, double seconds, double auto_close, Plan plan, Hooks hooks);
  // The player closes the advert (as the close control); false when not allowed
  // (an interstitial still in its wait, unless `force`).
  bool close(bool force = false);

  bool showing() const override { return showing_; }
  bool holds_game_time() const override { return showing_; }
  void press(Vec2 point) override;
  void back() override { close(); }
  void tick(float unscaled_dt) override;
  void draw(Canvas& canvas) const override;
  int z() const override { return 100; }

  Kind kind() const { return kind_; }
  bool ended() const { return ended_; }
  // The countdown text, empty once it is over.
  std::string countdown() const;
  const Picture& creative() const { return creative_; }

 private:
  void finish(bool ended);

  bool showing_ = false;
  Kind kind_ = Kind::video;
  Picture creative_;
  double length_ = 0, elapsed_ = 0, auto_close_ = 0;
  bool ended_ = false;
  Plan plan_ = Plan::watch;
  Hooks hooks_;
};

}  // namespace eng
