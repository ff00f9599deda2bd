// MainMenuManager: button operations for the game services' screens, signing
// out, a between-screens advert and pausing the ride. It does nothing on its
// own; resuming the ride belongs to the spawner.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"

class MainMenuManager : public eng::Component {
 public:
  eng::ObjRef gamePause;  // the pause panel

  void ShowLeaderBoardUI();
  void ShowAchievementUI();
  void SignOut();
  void ShowInterstitialAds();
  // Time scale 0, then the pause panel.
  void Pause();

  static void reflect(eng::ClassBuilder<MainMenuManager>& c);
};
