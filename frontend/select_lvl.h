// select_lvl: the home screen. Its play button starts a ride (through the help
// scene the first time), the back key opens the exit dialog after a
// between-screens advert, and it shows or hides the more-apps and help panels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"

class select_lvl : public eng::Behaviour<select_lvl> {
 public:
  eng::ObjRef exitPanel;      // the exit dialog (yes / no)
  eng::ObjRef moreappspanel;  // the more-apps panel
  eng::ObjRef helpPanel;      // the home screen's help panel

  void on_create() override;
  void on_frame() override;

  // Click sound; "wait" once help was shown, else "Help" (and remember it).
  void play();
  // Click sound; quit the application.
  void yes();
  // Advert, click sound, hide the exit dialog.
  void no();
  // Shows the more-apps panel for 1, hides it for anything else.
  void moreapps(std::int32_t a);
  // Shows the help panel for 1, hides it for anything else.
  void help(std::int32_t a);
  // Store links do nothing here.
  void GameLink(std::string package);

  static void reflect(eng::ClassBuilder<select_lvl>& c);
};
