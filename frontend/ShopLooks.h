// ShopLooks: keeps the upgrade shop's buttons looking like what a press does.
// A row bought up to its last level shows its button as a flat badge (a press
// only repeats "Upgraded"), and the free-coins button is greyed while no
// rewarded video can be shown (a press then does nothing). It changes only
// the override pictures; the rows' texts and actions stay the shop's own.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/Image.h"

class ShopLooks : public eng::Component {
 public:
  eng::Picture upgraded;            // the buy button of a row at its last level
  eng::CRef<eng::Image> freeCoins;  // the free-coins button
  eng::Picture noVideo;             // its look while no video is ready

  // Looks at the shown rows and the free-coins button once a frame.
  void on_frame() override;

  static void reflect(eng::ClassBuilder<ShopLooks>& c);
};
