// OffGameServicesClient: the game-services client when the configuration
// switches it off (its identifiers missing or malformed). It is chosen once,
// where the simulated providers are built, and does nothing: it never signs
// in, no report reaches a service, its screens never open, and the file of
// earlier launches is never written. Every call that promises an answer gets
// false, after the latency the simulated service takes to refuse, on the main
// loop, so the game's log reads the same as with a service that says no.
//
// For the dump it still lists what the game reported in this session and the
// achievements the file holds from earlier launches (reading it keeps a
// damaged file aside, as the working client does).
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/GameServicesClient.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/sim/GameServicesReports.h"
#include "platform/services/sim/ProviderThread.h"

namespace eng {

class Log;
class MainQueue;

class OffGameServicesClient : public GameServicesClient {
 public:
  // `holds_folder`: whether this copy of the game may write its data folder.
  OffGameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir, bool holds_folder,
                        MainQueue& queue, Log& log);
  ~OffGameServicesClient() override;
  OffGameServicesClient(const OffGameServicesClient&) = delete;
  OffGameServicesClient& operator=(const OffGameServicesClient&) = delete;

  void initialize(const GameServicesClientConfiguration&) override {}
  void activate() override {}
  void set_debug_logging(bool) override {}
  void authenticate(Callback on_done) override;
  bool is_authenticated() const override { return false; }
  void sign_out() override {}
  void report_progress(const std::string& achievement_id, double percent, Callback on_done) override;
  void increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) override;
  void report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) override;
  void show_achievements() override {}
  void show_leaderboard() override {}
  Log& log() override { return log_; }

  // For the dump.
  const std::vector<std::string>& unlocked() const { return unlocked_; }
  const std::vector<std::string>& achievements_reported() const { return reports_.achievements(); }
  const nlohmann::ordered_json& scores_posted() const { return reports_.scores(); }
  // The clock of the refusals, driven by the frame loop.
  ProviderThread& thread() { return thread_; }

 private:
  void refuse(Callback cb, double seconds);

  double sign_in_seconds_, report_seconds_;
  Log& log_;
  ProviderThread thread_;
  std::vector<std::string> unlocked_;
  GameServicesReports reports_;
};

}  // namespace eng
