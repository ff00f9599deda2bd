#include "app/OnlineServices.h"

#include "platform/core/Engine.h"
#include "platform/services/net/NetGameServicesClient.h"
#include "platform/services/sim/SimulatedServices.h"
#include "saved/CloudSaveRules.h"

std::vector<eng::CloudSaveRule> cloud_save_rules() {
  std::vector<eng::CloudSaveRule> rules;
  for (const saved::CloudSaveKey& k : saved::cloud_save_keys) {
    if (k.sync == saved::Sync::local) continue;
    const auto merge = k.sync == saved::Sync::device_coins ? eng::CloudSaveRule::Merge::device_coins
                                                           : eng::CloudSaveRule::Merge::largest;
    rules.push_back({std::string(k.key), merge, k.lo, k.hi});
  }
  return rules;
}

std::shared_ptr<eng::Services> make_online_services(eng::Engine& engine, const std::string& server,
                                                    const std::string& link_code) {
  return eng::make_simulated_services(engine, [&](const eng::ServicesConfig& config) {
    eng::NetGameServicesClient::Options options{server, engine.config().data_dir, cloud_save_rules(), link_code};
    options.recording = [&engine] {
      return nlohmann::json(engine.recording().to_json(engine.recording().frames_at(engine.time().frame())));
    };
    // A merged value changes the game as a "set" does: the recording says so.
    // It is written while a frame hands the providers' answers over, before
    // the frame's physics, so it is noted for that frame: a replay writes it
    // just before the frame.
    options.wrote = [&engine](const std::string& key, std::int32_t value) {
      engine.recording().note_command(engine.time().frame() - 1, "set " + key + " " + std::to_string(value));
    };
    return std::make_shared<eng::NetGameServicesClient>(config, std::move(options), engine.settings(),
                                                        engine.main_queue(), engine.log());
  });
}
