// PlayGameScript: wraps every call to the game-services client. Its creation
// step configures the client and signs in; the rest of the game calls only its
// static operations, which work from any scene once the client is configured.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Reflect.h"

namespace eng {
class GameServicesClient;
}

class PlayGameScript : public eng::Component {
 public:
  void on_create() override;
  void SignIn();

  static void SignOut();
  static void UnlockAchievement(const std::string& id);
  static void IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement);
  static void ShowAchievementsUI();
  static void AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score);
  static void ShowLeaderboardsUI();
  static void signInIfNot();

  static void reflect(eng::ClassBuilder<PlayGameScript>& c);

 private:
  void OnConnetionResponse(bool authenticated);
  // The configured client, or none before the first creation step (or after
  // the providers have gone); one per thread, as the engine that set it.
  static std::shared_ptr<eng::GameServicesClient> client();
  static inline thread_local std::weak_ptr<eng::GameServicesClient> client_;
};
