/*
 * Hands out process-wide slot numbers and empties the slots from the back.
 */
#include "platform/core/Attachments.h"

#include <atomic>

namespace eng {

std::size_t Attachments::next_index() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void Attachments::clear() {
  while (!slots_.empty()) slots_.pop_back();
}

}  // namespace eng
