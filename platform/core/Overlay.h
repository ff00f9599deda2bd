// Overlay: a screen drawn above the scene by a provider (a shown advert, the
// banner, the game-services screens). While a modal overlay shows, presses and
// the back key go to it and not to the scene.
#pragma once

#include <cstdint>

#include "platform/core/Canvas.h"
#include "platform/core/Input.h"

namespace eng {

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual bool showing() const = 0;
  // True when presses and the back key go to this overlay.
  virtual bool modal() const { return showing(); }
  // True while this overlay takes the screen away from the game (a full-screen
  // advert): game time stands still as when the window loses focus.
  virtual bool holds_game_time() const { return false; }
  virtual void press(Vec2 point) {}
  virtual void back() {}
  // A key or controller command while modal; false leaves it to the default
  // (Enter closes the overlay as the back key does).
  virtual bool command(Input::Command c) { return false; }
  // Runs on the main loop every frame with the unscaled frame time.
  virtual void tick(float unscaled_dt) {}
  virtual void draw(Canvas& canvas) const = 0;
  // Changes whenever what it draws changes while it stays shown (the frame
  // signature that decides whether a window frame is drawn again).
  virtual std::uint64_t look() const { return 0; }
  // Higher draws later (on top).
  virtual int z() const { return 0; }
};

}  // namespace eng
