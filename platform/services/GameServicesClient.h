// GameServicesClient: the online game-services client as the game reaches it:
// sign-in, achievements, one leaderboard and their screens.
//
// Answers (sign-in, reports) arrive later than the call returns and are
// handed to the main loop; reports succeed only for a signed-in player. A
// client that cannot work (no identifiers) never signs in and answers every
// report with false. The simulated client is sim/SimGameServicesClient; the one
// built when the configuration switches it off is sim/OffGameServicesClient.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class Log;

// The client configuration; the game uses the default one.
struct GameServicesClientConfiguration {
  class Builder {
   public:
    GameServicesClientConfiguration Build() const { return {}; }
  };
};

class GameServicesClient {
 public:
  using Callback = std::function<void(bool success)>;

  virtual ~GameServicesClient() = default;

  virtual void initialize(const GameServicesClientConfiguration& configuration) = 0;
  // Makes this client the provider the operations below go to.
  virtual void activate() = 0;
  virtual void set_debug_logging(bool on) = 0;
  virtual void authenticate(Callback on_done) = 0;
  virtual bool is_authenticated() const = 0;
  virtual void sign_out() = 0;
  virtual void report_progress(const std::string& achievement_id, double percent, Callback on_done) = 0;
  virtual void increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) = 0;
  virtual void report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) = 0;
  virtual void show_achievements() = 0;
  virtual void show_leaderboard() = 0;
  // Where the client writes its log lines.
  virtual Log& log() = 0;
};

}  // namespace eng
