// VireoAds: the second ad network as the game reaches it: rewarded videos by
// placement.
//
// initialize(game id, test mode) starts loading; once loaded the network is
// ready for its default placement and, when configured, for "rewardedVideo".
// show(placement, callback) plays the video and answers failed, skipped
// (closed before the end) or finished on the main loop. The simulated network
// is sim/SimVireoAds.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class VireoShowResult { Failed, Skipped, Finished };

class VireoAds {
 public:
  using ResultCallback = std::function<void(VireoShowResult)>;

  virtual ~VireoAds() = default;

  virtual void initialize(const std::string& game_id, bool test_mode) = 0;
  // Ready for the default placement.
  virtual bool is_ready() const = 0;
  // Ready for a named placement.
  virtual bool is_ready(const std::string& placement) const = 0;
  virtual void show(const std::string& placement, ResultCallback on_result) = 0;
};

}  // namespace eng
