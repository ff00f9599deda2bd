/*
 * Forwards named button operations to static PlayGameScript calls and to the advert function. The
 * only state held is the reference to the pause panel, which Pause switches on.
 */
#include "frontend/MainMenuManager.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "mediation/OrbelinSdk.h"
#include "mediation/PlayGameScript.h"

void MainMenuManager::reflect(eng::ClassBuilder<MainMenuManager>& c) {
  c.field("gamePause", &MainMenuManager::gamePause)
      .op("ShowLeaderBoardUI", &MainMenuManager::ShowLeaderBoardUI)
      .op("ShowAchievementUI", &MainMenuManager::ShowAchievementUI)
      .op("SignOut", &MainMenuManager::SignOut)
      .op("ShowInterstitialAds", &MainMenuManager::ShowInterstitialAds)
      .op("Pause", &MainMenuManager::Pause);
}

void MainMenuManager::ShowLeaderBoardUI() { PlayGameScript::ShowLeaderboardsUI(); }

void MainMenuManager::ShowAchievementUI() { PlayGameScript::ShowAchievementsUI(); }

void MainMenuManager::SignOut() { PlayGameScript::SignOut(); }

void MainMenuManager::ShowInterstitialAds() { show_between_screens_advert(); }

void MainMenuManager::Pause() {
  // The scale belongs to the engine's shared time, not to this object, and nothing in this class
  // sets it back.
  engine().time().set_scale(0);
  gamePause.set_active(true);
}
