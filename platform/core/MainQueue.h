// MainQueue: the hand-off of events raised on other threads (the ad networks,
// the game-services client) to the main loop.
//
// Producers push from any thread; the loop drains the queue, first in first
// out for all providers, at its first step, before any game handler runs.
// After close() nothing more is accepted and pending events are dropped.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace eng {

class MainQueue {
 public:
  // Returns false (and drops the event) once the queue is closed.
  bool post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    events_.push_back(std::move(event));
    return true;
  }
  // Runs every event queued before the call, in order, on the calling thread.
  void drain() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      if (events_.empty()) return;
      batch.swap(events_);
    }
    for (auto& e : batch) e();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    events_.clear();
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> events_;
  bool closed_ = false;
};

}  // namespace eng
