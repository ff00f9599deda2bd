/*
 * Adds speed times frame time to `currentAmount` on each frame of a moving ride and shows it as a
 * fraction of 100 on the image of `loadingBar`. The next moving frame after the amount reaches 100
 * switches off the rider's `parashoot` and the bar, and sets the amount back to 0.
 */
#include "run/ride/progressbar.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/Hanuman_jump.h"

void progressbar::reflect(eng::ClassBuilder<progressbar>& c) {
  c.instance()
      .field("loadingBar", &progressbar::loadingBar)
      .field("progressBar", &progressbar::progressBar)
      .field("currentAmount", &progressbar::currentAmount)
      .field("speed", &progressbar::speed);
}

void progressbar::on_create() {
  instance = this;
  progressBar.set_active(false);
}

void progressbar::on_frame() {
  const Coin_Genrator* cg = Coin_Genrator::instance;
  if (!cg || !cg->run) return;
  if (currentAmount < 100) {
    // With a speed of 20 a fill takes five seconds; the last step may carry the amount slightly
    // past 100.
    currentAmount += speed * engine().time().delta();
    if (eng::GameObject* bar = loadingBar.get())
      if (auto* image = bar->get<eng::Image>()) image->set_fill(currentAmount / 100);
  } else {
    if (Hanuman_jump::instance) Hanuman_jump::instance->parashoot.set_active(false);
    progressBar.set_active(false);
    currentAmount = 0;
  }
}
