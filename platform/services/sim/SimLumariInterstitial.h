// SimLumariInterstitial: a full-screen advert of the first ad network, created for
// one ad unit. load(request) answers "loaded" or "failed to load" after the
// configured latency; show() raises "opening", and "closed" when the advert
// goes away; a press on the creative raises "leaving the application". Events
// are raised on the network's worker thread and handled on the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/LumariInterstitial.h"

namespace eng {

class SimLumariAds;

class SimLumariInterstitial : public LumariInterstitial, public std::enable_shared_from_this<SimLumariInterstitial> {
 public:
  SimLumariInterstitial(SimLumariAds& network, std::string unit_id) : network_(&network), unit_(std::move(unit_id)) {}


  void load(const LumariAdRequest& request) override;
  bool is_loaded() const override { return loaded_; }
  void show() override;

  bool loading() const { return load_timer_ != 0; }
  bool on_screen() const;
  void make_ready();
  void drop();
  const std::string& unit_id() const { return unit_; }
  const LumariAdRequest& last_request() const { return request_; }

 private:
  friend class SimLumariAds;
  void emit(std::function<void(SimLumariInterstitial&)> raise);

  SimLumariAds* network_;
  std::string unit_;
  LumariAdRequest request_;
  std::uint64_t load_timer_ = 0;
  bool loaded_ = false;
};

}  // namespace eng
