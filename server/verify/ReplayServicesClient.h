// ReplayServicesClient: the game-services client of a ride replayed on the
// server: signed in from the start (the ride's player posted its score), it
// notes every score the game reports with the frame it was reported in, and
// answers each report on the next frame through the main loop's queue, with no
// thread and no network. Its screens are the online client's own
// (NetServicesScreen), shown empty, so that a press that met the player's
// leaderboard or achievements screen meets the same modal screen here; nothing
// on them changes a ride.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/HostedGameServicesClient.h"
#include "platform/services/net/NetServicesScreen.h"

namespace eng {
class Engine;
}

namespace kcs {

class ReplayServicesClient : public eng::HostedGameServicesClient {
 public:
  struct Report {
    std::string leaderboard;
    std::int64_t score = 0;
    std::int64_t frame = 0;
  };

  ReplayServicesClient(eng::Engine& engine, std::string leaderboard_title)
      : engine_(engine), title_(std::move(leaderboard_title)) {}

  void initialize(const eng::GameServicesClientConfiguration&) override {}
  void activate() override {}
  void set_debug_logging(bool) override {}
  void authenticate(Callback on_done) override { answer(std::move(on_done)); }
  bool is_authenticated() const override { return true; }
  void sign_out() override {}
  void report_progress(const std::string&, double, Callback on_done) override { answer(std::move(on_done)); }
  void increment(const std::string&, std::int32_t, Callback on_done) override { answer(std::move(on_done)); }
  void report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) override;
  void show_achievements() override;
  void show_leaderboard() override;
  eng::Log& log() override;

  void tick(double) override {}
  eng::Overlay& screen() override { return screen_; }
  // The online client's automation commands change nothing in a replay.
  std::string command(const std::vector<std::string>&) override { return {}; }
  nlohmann::ordered_json dump() const override;
  void stop() override {}

  const std::vector<Report>& reports() const { return reports_; }

 private:
  void answer(Callback on_done);

  eng::Engine& engine_;
  std::string title_;
  eng::NetServicesScreen screen_;
  std::vector<Report> reports_;
};

}  // namespace kcs
