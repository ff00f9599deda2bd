// OnlineServices: the providers of a session with online services: the
// simulated ad networks with the client of the game's own server in place of
// the simulated game-services client, merging the saved keys by the game's
// cloud-save rules.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Engine;
class Services;
struct CloudSaveRule;
}  // namespace eng

// The saved keys that travel between devices, as saved/CloudSaveRules.h declares them.
std::vector<eng::CloudSaveRule> cloud_save_rules();

// `server` is "http://host:port"; `link_code`, when not empty, is redeemed at sign-in.
std::shared_ptr<eng::Services> make_online_services(eng::Engine& engine, const std::string& server,
                                                    const std::string& link_code);
