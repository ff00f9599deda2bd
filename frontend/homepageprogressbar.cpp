/*
 * Advances a loading bar by elapsed time each frame and, once it is full, starts one delayed load
 * of the home screen.
 */
#include "frontend/homepageprogressbar.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Image.h"

void homepageprogressbar::reflect(eng::ClassBuilder<homepageprogressbar>& c) {
  c.field("loadingBar", &homepageprogressbar::loadingBar)
      .field("currentAmount", &homepageprogressbar::currentAmount)
      .field("text", &homepageprogressbar::text)
      .field("speed", &homepageprogressbar::speed);
}

void homepageprogressbar::on_frame() {
  if (currentAmount < 100.0f) {
    // Scaling by the frame's time keeps the fill rate independent of the frame rate: at speed 25,
    // a 0.1 second frame adds 2.5.
    currentAmount += speed * engine().time().delta();
    // A last step past 100 still reads "100%".
    const auto shown = static_cast<std::int32_t>(std::min(currentAmount, 100.0f));
    if (text) text->set_text(std::to_string(shown) + "%");
    if (eng::GameObject* bar = loadingBar.get())
      if (auto* img = bar->get<eng::Image>()) img->set_fill(currentAmount / 100.0f);
    return;
  }
  // The frame that reaches 100 returns above, so the wait starts on the frame after it.
  if (!waiting_) {
    waiting_ = true;
    start(Wait());
  }
}

eng::Routine homepageprogressbar::Wait() {
  co_await eng::wait(2.0);
  engine().load_scene("Homepage");
}
