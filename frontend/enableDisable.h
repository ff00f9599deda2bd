// enableDisable: the sound switch. Each press adds 1 to the stored "sound"
// value (even means on); the button's picture and the music "Theme" follow
// the parity.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"

class enableDisable : public eng::Component {
 public:
  eng::CRef<eng::Button> mybutton;  // the switch; its Image shows the state
  eng::Picture image1;              // shown while sound is on
  eng::Picture image2;              // shown while sound is off

  void on_create() override;

  // Click (only while on), flip the stored setting, then Manager().
  void change();
  // Brings the picture and the music in line with the stored "sound".
  void Manager();

  static void reflect(eng::ClassBuilder<enableDisable>& c);
};
