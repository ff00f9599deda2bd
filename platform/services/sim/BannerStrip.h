// BannerStrip: draws the first ad network's shown banner in the bottom 100 px
// strip of the screen, which the scenes keep free of controls. It is not
// modal: presses go on to the scene.
#pragma once

#include "platform/core/Overlay.h"
#include "platform/core/Resources.h"

namespace eng {

class SimLumariAds;

class BannerStrip : public Overlay {
 public:
  static constexpr float height = 100;

  BannerStrip(SimLumariAds& network, Resources& resources);
  bool showing() const override;
  bool modal() const override { return false; }
  void draw(Canvas& canvas) const override;
  int z() const override { return 50; }

 private:
  SimLumariAds& network_;
  Picture picture_;
};

}  // namespace eng
