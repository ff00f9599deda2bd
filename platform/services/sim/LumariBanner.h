// LumariBanner: the first ad network's banner, created for an ad unit, a size
// and a screen position. load(request) answers "loaded" or "failed to load"
// after the configured latency; once loaded and shown it is drawn in the
// bottom strip of the screen (a non-modal overlay) until hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/LumariAdRequest.h"
#include "platform/services/LumariEvent.h"

namespace eng {

class LumariAds;

enum class LumariAdSize { SmartBanner, Banner };
enum class LumariAdPosition { Bottom, Top };

class LumariBanner : public std::enable_shared_from_this<LumariBanner> {
 public:
  LumariBanner(LumariAds& network, std::string unit_id, LumariAdSize size, LumariAdPosition position)
      : network_(&network), unit_(std::move(unit_id)), size_(size), position_(position) {}

  LumariEvent<LumariEventArgs> OnAdLoaded;
  LumariEvent<LumariAdFailedToLoadEventArgs> OnAdFailedToLoad;
  LumariEvent<LumariEventArgs> OnAdClosed;
  LumariEvent<LumariEventArgs> OnAdLeavingApplication;

  void load(const LumariAdRequest& request);
  void show() { shown_ = true; }
  void hide() { shown_ = false; }

  bool is_loaded() const { return loaded_; }
  bool shown() const { return shown_; }
  // Drawn on screen now.
  bool visible() const { return loaded_ && shown_ && network_ != nullptr; }
  LumariAdSize size() const { return size_; }
  LumariAdPosition position() const { return position_; }

 private:
  friend class LumariAds;
  void emit(std::function<void(LumariBanner&)> raise);

  LumariAds* network_;
  std::string unit_;
  LumariAdSize size_;
  LumariAdPosition position_;
  std::uint64_t load_timer_ = 0;
  bool loaded_ = false;
  bool shown_ = false;
};

}  // namespace eng
