/*
 * Paints a single strip however many bottom banners are visible. showing() walks the network's
 * banner list on each call, so a banner shown or hidden takes effect without telling this class. A
 * text strip replaces the picture when there is none.
 */
#include "platform/services/sim/BannerStrip.h"

#include "platform/core/Canvas.h"
#include "platform/services/sim/SimLumariAds.h"

namespace eng {

BannerStrip::BannerStrip(SimLumariAds& network, Resources& resources)
    : network_(network), picture_(resources.picture("ad_banner.svg")) {}

bool BannerStrip::showing() const {
  for (const auto& b : network_.banners())
    if (b->visible() && b->position() == LumariAdPosition::Bottom) return true;
  return false;
}

void BannerStrip::draw(Canvas& canvas) const {
  if (!showing()) return;
  const Rect strip{0, overlay_height - height, overlay_width, height};
  if (picture_) {
    canvas.picture(picture_, strip);
  } else {
    canvas.fill(strip, {250, 250, 250, 255});
    canvas.text("Advertisement", {overlay_width / 2, overlay_height - height / 2}, 28, {60, 60, 60, 255});
  }
}

}  // namespace eng
