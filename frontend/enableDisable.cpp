/*
 * Keeps one button's picture and the theme music in step with a stored number. Manager reads that
 * number and applies it, once at creation and again after each press. The component holds no
 * on/off flag of its own, so the store alone decides the state.
 */
#include "frontend/enableDisable.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "saved/SavedKeys.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void enableDisable::reflect(eng::ClassBuilder<enableDisable>& c) {
  c.field("mybutton", &enableDisable::mybutton)
      .field("image1", &enableDisable::image1)
      .field("image2", &enableDisable::image2)
      .op("change", &enableDisable::change)
      .op("Manager", &enableDisable::Manager);
}

void enableDisable::on_create() { Manager(); }

void enableDisable::Manager() {
  const bool on = saved::sound_on(engine().settings().read(saved::key::sound));
  if (eng::GameObject* o = mybutton.object())
    if (auto* img = o->get<eng::Image>()) img->override_picture = on ? image1 : image2;
  if (on)
    play_sound(engine(), sounds::theme);
  else
    stop_sound(engine(), sounds::theme);
}

void enableDisable::change() {
  // The click is decided before the write: it sounds only when sound was on.
  play_sound(engine(), sounds::button);
  eng::Settings& s = engine().settings();
  // Manager reads the store again, so this write has to come first; otherwise the picture and
  // music would show the old state.
  s.write(saved::key::sound, saved::next_sound_value(s.read(saved::key::sound)));
  Manager();
}
