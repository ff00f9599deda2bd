// SimulatedServices: the simulated providers the game reaches (the two ad networks and
// the game-services client), their screens and the automation hooks.
//
// make_simulated_services() reads content/config/services.json and
// identifiers.json, builds the providers and registers their overlays with the
// engine. A provider that the configuration switches off is built as its
// do-nothing implementation (OffLumariAds, OffVireoAds, OffGameServicesClient)
// instead, once, here; the app hands the result to Engine::set_services before
// the first scene. Each provider's clock is driven by the frame loop (unscaled time), its
// events are raised on its own worker thread and posted to the engine's main
// queue. The providers stop their threads when SimulatedServices goes, which must be
// before the engine (Engine's destructor closes its queue, then releases this).
//
// A hosted client (HostedGameServicesClient, the one that speaks to a real
// server) may take the simulated game-services client's place; the ad
// networks stay simulated.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/HostedGameServicesClient.h"
#include "platform/services/OffLumariAds.h"
#include "platform/services/OffVireoAds.h"
#include "platform/services/Services.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/sim/AdScript.h"
#include "platform/services/sim/BannerStrip.h"
#include "platform/services/sim/OffGameServicesClient.h"
#include "platform/services/sim/SimGameServicesClient.h"
#include "platform/services/sim/SimLumariAds.h"
#include "platform/services/sim/SimVireoAds.h"

namespace eng {

class Engine;

class SimulatedServices : public Services {
 public:
  // `hosted`, when given, is the game-services client in place of the simulated one.
  SimulatedServices(Engine& engine, const ServicesConfig& config,
                    std::shared_ptr<HostedGameServicesClient> hosted = nullptr);
  ~SimulatedServices() override;
  SimulatedServices(const SimulatedServices&) = delete;
  SimulatedServices& operator=(const SimulatedServices&) = delete;

  LumariAds* lumari() override { return lumari_.get(); }
  VireoAds* vireo() override { return vireo_.get(); }
  // The simulated providers, or null when the configuration switches one off.
  SimLumariAds* sim_lumari() { return sim_lumari_; }
  SimVireoAds* sim_vireo() { return sim_vireo_; }
  SimGameServicesClient* sim_game_services() { return sim_game_services_; }
  GameServicesClient* game_services() override { return game_services_.get(); }
  std::weak_ptr<GameServicesClient> game_services_handle() override { return game_services_; }
  const ServicesConfig& config() const override { return config_; }
  AdScript& script() { return script_; }

  // "lumari-video", "lumari-interstitial", "vireo" or empty.
  std::string advert_on_screen() const;
  // The automation commands (see services_command); an error text or empty.
  std::string command(const std::vector<std::string>& words) override;
  nlohmann::ordered_json dump() const override;

 private:
  class Pump;
  AdScreen* shown_screen() const;

  Engine& engine_;
  ServicesConfig config_;
  AdScript script_;
  std::unique_ptr<LumariAds> lumari_;
  std::unique_ptr<VireoAds> vireo_;
  SimLumariAds* sim_lumari_ = nullptr;  // lumari_ when it is simulated
  SimVireoAds* sim_vireo_ = nullptr;    // vireo_ when it is simulated
  OffLumariAds* off_lumari_ = nullptr;  // lumari_ when it is switched off
  std::shared_ptr<GameServicesClient> game_services_;
  SimGameServicesClient* sim_game_services_ = nullptr;  // game_services_ when it is simulated
  OffGameServicesClient* off_game_services_ = nullptr;  // game_services_ when it is switched off
  HostedGameServicesClient* hosted_ = nullptr;          // game_services_ when one is hosted
  std::unique_ptr<Pump> pump_;
  std::unique_ptr<BannerStrip> banner_;
};

// Builds the simulated providers from the content's configuration.
std::shared_ptr<SimulatedServices> make_simulated_services(Engine& engine);
// The same with a hosted game-services client made from that configuration.
std::shared_ptr<SimulatedServices> make_simulated_services(
    Engine& engine,
    const std::function<std::shared_ptr<HostedGameServicesClient>(const ServicesConfig&)>& make_game_services);

}  // namespace eng
