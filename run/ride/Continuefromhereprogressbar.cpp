/*
 * Fills a bar from the frame time and, once it is full, closes the continue panel and starts the
 * ride's game-over sequence.
 */
#include "run/ride/Continuefromhereprogressbar.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "run/ride/Coin_Genrator.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void Continuefromhereprogressbar::reflect(eng::ClassBuilder<Continuefromhereprogressbar>& c) {
  c.instance()
      .field("loadingbar", &Continuefromhereprogressbar::loadingbar)
      .field("currentAmount", &Continuefromhereprogressbar::currentAmount)
      .field("speed", &Continuefromhereprogressbar::speed);
}

void Continuefromhereprogressbar::on_create() { instance = this; }

void Continuefromhereprogressbar::on_frame() {
  if (currentAmount < 100) {
    // The amount is in percent: at a speed of 20 the bar fills in 5 s, and the frame after that
    // ends the offer.
    currentAmount += speed * engine().time().delta();
    if (eng::GameObject* bar = loadingbar.get())
      if (auto* image = bar->get<eng::Image>()) image->set_fill(currentAmount / 100);
    return;
  }
  Coin_Genrator* cg = Coin_Genrator::instance;
  if (cg) cg->continue_here.set_active(false);
  play_sound(engine(), sounds::failed);
  // Started on the ride, because this object sits in the panel that was just switched off.
  if (cg) cg->start(cg->Crashed());
}
