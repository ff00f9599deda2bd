// Services: the providers the game reaches, as interfaces: the two ad networks
// and the game-services client, with the configuration they were made from
// and the automation hooks of headless runs. The engine holds one among its
// attachments (set_services below); the simulated providers are
// sim/SimulatedServices, and a browser or phone build brings its own beside them.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/GameServicesClient.h"
#include "platform/services/LumariAds.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/VireoAds.h"

namespace eng {

class Engine;

class Services {
 public:
  virtual ~Services() = default;

  virtual LumariAds* lumari() = 0;
  virtual VireoAds* vireo() = 0;
  virtual GameServicesClient* game_services() = 0;
  // For holders that must notice when the client has gone.
  virtual std::weak_ptr<GameServicesClient> game_services_handle() = 0;
  virtual const ServicesConfig& config() const = 0;

  // The automation commands (see ServicesAutomation.h); an error text or empty.
  virtual std::string command(const std::vector<std::string>& words) = 0;
  // What the providers hold and show, for the dump.
  virtual nlohmann::ordered_json dump() const = 0;
};

// The engine's providers, or null until they are set.
Services* services(Engine& engine);
void set_services(Engine& engine, std::shared_ptr<Services> providers);

}  // namespace eng
