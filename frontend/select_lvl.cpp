/*
 * Turns the home screen's buttons and back key into panel changes, adverts and scene loads.
 * Creation publishes the object as the shared instance. The back key and the "no" button both ask
 * for an advert before they change the exit dialog, while play picks its scene by what the
 * settings store holds.
 */
#include "frontend/select_lvl.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "saved/SavedKeys.h"
#include "mediation/OrbelinSdk.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void select_lvl::reflect(eng::ClassBuilder<select_lvl>& c) {
  c.instance()
      .field("exitPanel", &select_lvl::exitPanel)
      .field("moreappspanel", &select_lvl::moreappspanel)
      .field("helpPanel", &select_lvl::helpPanel)
      .op("play", &select_lvl::play)
      .op("yes", &select_lvl::yes)
      .op("no", &select_lvl::no)
      .op("moreapps", &select_lvl::moreapps)
      .op("help", &select_lvl::help)
      .op("GameLink", &select_lvl::GameLink);
}

void select_lvl::on_create() { instance = this; }

void select_lvl::on_frame() {
  // The phone's back button: advert first, then the exit dialog (no click).
  if (engine().input().back_down()) {
    show_between_screens_advert();
    exitPanel.set_active(true);
  }
}

void select_lvl::play() {
  play_sound(engine(), sounds::button);
  eng::Settings& s = engine().settings();
  // Only the key's presence counts, not its value; the write below makes the next press take this
  // branch.
  if (s.has(saved::key::help_counter)) {
    engine().load_scene("wait");
  } else {
    s.write(saved::key::help_counter, saved::help_counter_value);
    engine().load_scene("Help");
  }
  // Reached on both paths, so a time scale changed earlier does not carry over into the next
  // scene.
  engine().time().set_scale(1);
}

void select_lvl::yes() {
  play_sound(engine(), sounds::button);
  // The store saves what is unsaved when the engine shuts down.
  engine().quit();
}

void select_lvl::no() {
  show_between_screens_advert();
  play_sound(engine(), sounds::button);
  exitPanel.set_active(false);
}

void select_lvl::moreapps(std::int32_t a) { moreappspanel.set_active(a == 1); }

void select_lvl::help(std::int32_t a) { helpPanel.set_active(a == 1); }

void select_lvl::GameLink(std::string) {}
