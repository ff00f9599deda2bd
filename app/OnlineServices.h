// OnlineServices: the providers of a session with online services: the
// simulated ad networks with the client of the game's own server in place of
// the simulated game-services client, merging the saved keys by the game's
// cloud-save rules.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Engine;
class Services;
}  // namespace eng

// `server` is "http://host:port"; `link_code`, when not empty, is redeemed at sign-in.
std::shared_ptr<eng::Services> make_online_services(eng::Engine& engine, const std::string& server,
                                                    const std::string& link_code);
