// SimLumariBanner: the first ad network's banner, created for an ad unit, a size
// and a screen position. load(request) answers "loaded" or "failed to load"
// after the configured latency; once loaded and shown it is drawn in the
// bottom strip of the screen (a non-modal overlay) until hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/LumariBanner.h"

namespace eng {

class SimLumariAds;


class SimLumariBanner : public LumariBanner, public std::enable_shared_from_this<SimLumariBanner> {
 public:
  SimLumariBanner(SimLumariAds& network, std::string unit_id, LumariAdSize size, LumariAdPosition position)
      : network_(&network), unit_(std::move(unit_id)), size_(size), position_(position) {}


  void load(const LumariAdRequest& request) override;
  void show() override { shown_ = true; }
  void hide() override { shown_ = false; }

  bool is_loaded() const { return loaded_; }
  bool shown() const { return shown_; }
  // Drawn on screen now.
  bool visible() const { return loaded_ && shown_ && network_ != nullptr; }
  LumariAdSize size() const { return size_; }
  LumariAdPosition position() const { return position_; }

 private:
  friend class SimLumariAds;
  void emit(std::function<void(SimLumariBanner&)> raise);

  SimLumariAds* network_;
  std::string unit_;
  LumariAdSize size_;
  LumariAdPosition position_;
  std::uint64_t load_timer_ = 0;
  bool loaded_ = false;
  bool shown_ = false;
};

}  // namespace eng
