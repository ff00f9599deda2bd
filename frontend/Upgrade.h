// Upgrade: opens the upgrade shop's panel (refreshing its rows) and closes it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"

class Upgrade : public eng::Component {
 public:
  eng::ObjRef upgrade;  // the shop panel

  void Upgrade_click();
  void Exit_upgrade();

  static void reflect(eng::ClassBuilder<Upgrade>& c);
};
