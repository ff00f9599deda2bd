// HostedGameServicesClient: a game-services client that the providers' bundle
// (sim/SimulatedServices) hosts in place of its simulated one, beside the
// simulated ad networks: the bundle drives it from the frame loop, shows its
// screen, passes it the "services ..." automation commands it does not know
// itself and lists it in the dump. The client for a real server is
// net/NetGameServicesClient.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/GameServicesClient.h"

namespace eng {

class Overlay;

class HostedGameServicesClient : public GameServicesClient {
 public:
  // Main loop, every frame, with the unscaled frame time.
  virtual void tick(double unscaled_dt) = 0;
  // Its achievements and leaderboard screen.
  virtual Overlay& screen() = 0;
  // An automation command ("services ..." words); an error text or empty.
  virtual std::string command(const std::vector<std::string>& words) = 0;
  // What it holds and shows, for the dump's "services".
  virtual nlohmann::ordered_json dump() const = 0;
  // Stops its threads; later answers are dropped. Called before the engine goes.
  virtual void stop() = 0;
};

}  // namespace eng
