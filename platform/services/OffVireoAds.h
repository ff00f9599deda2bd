// OffVireoAds: the second ad network when the configuration switches it off
// (no valid game id). It is chosen once, where the providers are built, and
// does nothing: it never loads, is never ready, and a show answers "failed"
// on the main loop, as the callback promises an answer.
#pragma once

#include <string>

#include "platform/services/VireoAds.h"

namespace eng {

class MainQueue;

class OffVireoAds : public VireoAds {
 public:
  explicit OffVireoAds(MainQueue& queue) : queue_(queue) {}

  void initialize(const std::string&, bool) override {}
  bool is_ready() const override { return false; }
  bool is_ready(const std::string&) const override { return false; }
  void show(const std::string& placement, ResultCallback on_result) override;

 private:
  MainQueue& queue_;
};

}  // namespace eng
