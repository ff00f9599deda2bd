// SimGameServicesClient: the online game-services client, simulated: sign-in,
// achievements, one leaderboard and their screens.
//
// Answers (sign-in, reports) arrive later than the call returns, after the
// configured latency, raised on the client's worker thread and handled on the
// main loop. Reports succeed only for a signed-in player. Unlocked achievements
// and posted scores are kept in "game_services.json" of the data folder
// (GameServicesFile), so the screens show the truth across launches. With its
// identifiers missing or malformed the client is not built at all:
// OffGameServicesClient stands in its place.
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
#include "platform/services/sim/GameServicesFile.h"
#include "platform/services/sim/GameServicesReports.h"
#include "platform/services/sim/GameServicesScreen.h"
#include "platform/services/sim/ProviderThread.h"

namespace eng {

class Log;
class MainQueue;

class SimGameServicesClient : public GameServicesClient {
 public:
  // `holds_folder`: whether this copy of the game may write its data folder.
  SimGameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir, bool holds_folder,
                        MainQueue& queue, Log& log);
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
  bool ready() const { return initialized_ && active_; }
  bool signing_in() const { return sign_in_timer_ != 0; }
  // Sets the signed-in state now and the answer of later sign-ins.
  void set_signed_in(bool on);
  const std::vector<std::string>& unlocked() const { return kept_.unlocked; }
  // Posted scores of a leaderboard, best first.
  std::vector<std::int64_t> scores(const std::string& leaderboard_id) const;
  // Reports that reached the client in this session, oldest first.
  const std::vector<std::string>& achievements_reported() const { return reports_.achievements(); }
  const nlohmann::ordered_json& scores_posted() const { return reports_.scores(); }
  GameServicesScreen& screen() { return screen_; }
  Log& log() override { return log_; }
  ProviderThread& thread() { return thread_; }

 private:
  void answer(Callback cb, bool success, double seconds);
  void save_file();
  void debug(const std::string& line);
  void refresh_screen();

  ServicesConfig config_;
  GameServicesFile file_;
  Log& log_;
  ProviderThread thread_;
  GameServicesScreen screen_;
  bool initialized_ = false, active_ = false, debug_ = false;
  bool authenticated_ = false;
  std::uint64_t sign_in_timer_ = 0;
  std::vector<Callback> waiting_;    // callbacks of the sign-in in progress
  GameServicesFile::Contents kept_;  // what the file holds
  std::map<std::string, std::int64_t> steps_;
  GameServicesReports reports_;
};

}  // namespace eng
