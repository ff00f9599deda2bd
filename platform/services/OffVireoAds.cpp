/*
 * Posts a Failed answer to the main queue for each show that has a callback.
 */
#include "platform/services/OffVireoAds.h"

#include <utility>

#include "platform/core/MainQueue.h"

namespace eng {

void OffVireoAds::show(const std::string&, ResultCallback on_result) {
  if (!on_result) return;
  queue_.post([cb = std::move(on_result)] { cb(VireoShowResult::Failed); });
}

}  // namespace eng
