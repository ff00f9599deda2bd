// ServicesAutomation: the script runner's hooks into the simulated providers.
//
// Commands (words as typed; the result is an error text or empty):
//   ads lumari-video ready|none        the first network's video fill (now and later)
//   ads lumari-interstitial ready|none the first network's interstitial fill
//   ads vireo ready|none               the second network's fill
//   ads outcome rewarded|closed-early|finished|skipped|failed
//                                      what the next shown video does (without
//                                      one, the player watches to the end)
//   ads close                          closes the advert on screen
//   services signed-in true|false      the player's sign-in state
// The dump: {"ads": {what is loaded, what is on screen}, "services": {the
// sign-in state, achievements reported and unlocked, scores posted}}.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class Engine;

std::string services_command(Engine& engine, const std::vector<std::string>& words);
nlohmann::ordered_json services_dump(Engine& engine);

}  // namespace eng
