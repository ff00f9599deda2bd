// LumariInterstitial: a full-screen advert of the first ad network, created
// for one ad unit, as the game reaches it. load(request) answers "loaded" or
// "failed to load" later; show() raises "opening", and "closed" when the
// advert goes away; a press on the creative raises "leaving the application".
// Handlers run on the main loop. The simulated one is sim/SimLumariInterstitial.
#pragma once

#include "platform/services/LumariAdRequest.h"
#include "platform/services/LumariEvent.h"

namespace eng {

class LumariInterstitial {
 public:
  virtual ~LumariInterstitial() = default;

  LumariEvent<LumariEventArgs> OnAdLoaded;
  LumariEvent<LumariAdFailedToLoadEventArgs> OnAdFailedToLoad;
  LumariEvent<LumariEventArgs> OnAdOpening;
  LumariEvent<LumariEventArgs> OnAdClosed;
  LumariEvent<LumariEventArgs> OnAdLeavingApplication;

  virtual void load(const LumariAdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
};

}  // namespace eng
