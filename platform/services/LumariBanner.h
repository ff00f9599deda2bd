// LumariBanner: the first ad network's banner, created for an ad unit, a size
// and a screen position, as the game reaches it. load(request) answers
// "loaded" or "failed to load" later; once loaded and shown it is on screen
// until hidden. The simulated one is sim/SimLumariBanner.
#pragma once

#include "platform/services/LumariAdRequest.h"
#include "platform/services/LumariEvent.h"

namespace eng {

enum class LumariAdSize { SmartBanner, Banner };
enum class LumariAdPosition { Bottom, Top };

class LumariBanner {
 public:
  virtual ~LumariBanner() = default;

  LumariEvent<LumariEventArgs> OnAdLoaded;
  LumariEvent<LumariAdFailedToLoadEventArgs> OnAdFailedToLoad;
  LumariEvent<LumariEventArgs> OnAdClosed;
  LumariEvent<LumariEventArgs> OnAdLeavingApplication;

  virtual void load(const LumariAdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

}  // namespace eng
