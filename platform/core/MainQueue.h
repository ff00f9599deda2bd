// MainQueue: the hand-off of events raised on other threads (the ad networks,
// the game-services client) to the main loop.
//
// Producers push from any thread; the loop drains the queue, first in first
// out for all providers, at its first step, before any game handler runs.
// After close() nothing more is accepted and pending events are dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainQueue {
 public:
  // Returns false (and drops the event) once the queue is closed.
  bool post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    events_.push_back(std::move(event));
    queued_.store(events_.size(), std::memory_order_release);
    return true;
  }
  // Runs every event queued before the call, in order, on the calling thread.
  // The batch buffer is kept between calls, so a steady frame allocates nothing;
  // a frame with nothing queued takes no lock.
  void drain() {
    if (queued_.load(std::memory_order_acquire) == 0) return;
    {
      std::lock_guard lock(mutex_);
      if (events_.empty()) return;
      batch_.swap(events_);
      queued_.store(0, std::memory_order_release);
    }
    for (auto& e : batch_) e();
    batch_.clear();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    events_.clear();
    queued_.store(0, std::memory_order_release);
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> events_;
  std::vector<std::function<void()>> batch_;  // main loop only
  std::atomic<std::size_t> queued_{0};        // the size of `events_`, read without the lock
  bool closed_ = false;
};

}  // namespace eng
