// SimGameServicesClient: the online game-services client, simulated: sign-in,
// achievements, one leaderboard and their screens.
//
// Answers (sign-in, reports) arrive later than the call returns, after the
// configured latency, raised on the client's worker thread and handled on the
// main loop. Reports succeed only for a signed-in player. Unlocked achievements
// and posted scores are kept in "game_services.json" of the data folder, so the
// screens show the truth across launches; a damaged file is reported in the
// log and the client starts empty. With its identifiers missing or malformed
// the client is off: it never signs in and every report answers false.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/GameServicesClient.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/sim/GameServicesScreen.h"
#include "platform/services/sim/ProviderThread.h"

namespace eng {

class Log;
class MainQueue;

class SimGameServicesClient : public GameServicesClient {
 public:
  SimGameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir, MainQueue& queue,
                     Log& log);
  ~SimGameServicesClient() override;
  SimGameServicesClient(const SimGameServicesClient&) = delete;
  SimGameServicesClient& operator=(const SimGameServicesClient&) = delete;

  void initialize(const GameServicesClientConfiguration& configuration) override;
  // Makes this client the provider the operations below go to.
  void activate() override;
  void set_debug_logging(bool on) override { debug_ = on; }
  void authenticate(Callback on_done) override;
  bool is_authenticated() const override { return authenticated_; }
  void sign_out() override;
  void report_progress(const std::string& achievement_id, double percent, Callback on_done) override;
  void increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) override;
  void report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) override;
  void show_achievements() override;
  void show_leaderboard() override;

  // Simulation state and controls.
  bool enabled() const { return config_.game_services.enabled; }
  bool ready() const { return initialized_ && active_; }
  bool debug_logging() const { return debug_; }
  bool signing_in() const { return sign_in_timer_ != 0; }
  // Sets the signed-in state now and the answer of later sign-ins.
  void set_signed_in(bool on);
  const std::vector<std::string>& unlocked() const { return unlocked_; }
  // Posted scores of a leaderboard, best first.
  std::vector<std::int64_t> scores(const std::string& leaderboard_id) const;
  // Reports that reached the client in this session, oldest first.
  const std::vector<std::string>& achievements_reported() const { return reported_; }
  nlohmann::ordered_json scores_posted() const { return posted_; }
  GameServicesScreen& screen() { return screen_; }
  Log& log() override { return log_; }
  ProviderThread& thread() { return thread_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void answer(Callback cb, bool success, double seconds);
  void load_file();
  void save_file();
  void debug(const std::string& line);
  void refresh_screen();

  ServicesConfig config_;
  std::filesystem::path file_;
  Log& log_;
  ProviderThread thread_;
  GameServicesScreen screen_;
  bool initialized_ = false, active_ = false, debug_ = false;
  bool authenticated_ = false;
  std::uint64_t sign_in_timer_ = 0;
  std::vector<Callback> waiting_;  // callbacks of the sign-in in progress
  std::vector<std::string> unlocked_;
  std::map<std::string, std::vector<std::int64_t>> boards_;
  std::map<std::string, std::int64_t> steps_;
  std::vector<std::string> reported_;
  nlohmann::ordered_json posted_ = nlohmann::ordered_json::array();
};

}  // namespace eng
