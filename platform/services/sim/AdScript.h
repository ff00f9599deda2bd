// AdScript: what the simulated player does with the next rewarded video shown
// by either network, as set by the automation commands. Without a plan the
// player watches to the end.
#pragma once

#include <optional>
#include <string>

namespace eng {

enum class AdOutcome { watch, close_early, fail };

struct AdScript {
  std::optional<AdOutcome> next;

  // The plan for the video being shown now; it applies once.
  AdOutcome take() {
    const AdOutcome o = next.value_or(AdOutcome::watch);
    next.reset();
    return o;
  }
  static const char* name(AdOutcome o) {
    switch (o) {
      case AdOutcome::watch: return "watch";
      case AdOutcome::close_early: return "close-early";
      case AdOutcome::fail: return "fail";
    }
    return "";
  }
};

}  // namespace eng
