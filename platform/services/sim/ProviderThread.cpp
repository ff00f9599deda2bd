/*
 * Runs a timer list on the main loop and passes the resulting events to the main queue through one
 * worker. advance() moves the clock, collects the events of due timers and hands them over as a
 * batch, and run() posts them. The list belongs to the main loop and needs no lock; work_, the
 * counters and stopping_ are shared under mutex_.
 */
#include "platform/services/sim/ProviderThread.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Threads.h"

namespace eng {

namespace {
// How long the loop waits for a worker before it goes on without it.
constexpr std::chrono::seconds hand_off_limit{2};
}  // namespace

ProviderThread::ProviderThread(std::string name, MainQueue& queue, Log& log)
    : name_(std::move(name)), queue_(queue), log_(log) {
  if constexpr (threads_available) worker_ = std::thread([this] { run(); });
}

ProviderThread::~ProviderThread() { stop(); }

void ProviderThread::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !worker_.joinable()) return;
    stopping_ = true;
    work_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  timers_.clear();
}

// Ids start at 1, so callers can use 0 for "no timer". A negative delay counts as zero.
std::uint64_t ProviderThread::after(double seconds, Fire fire) {
  const std::uint64_t id = next_id_++;
  timers_.push_back({now_ + std::max(0.0, seconds), id, std::move(fire)});
  return id;
}

void ProviderThread::cancel(std::uint64_t id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                timers_.end());
}

void ProviderThread::advance(double dt) {
  now_ += dt;
  // Fire what is due, earliest first and in scheduling order among equals. A
  // fire may schedule more answers; those due now are fired in the same pass.
  std::vector<Event> events;
  // The 1e-9 slack absorbs rounding: ten steps of 0.1 add up to just under 1.0, yet an answer due
  // at 1.0 fires on the tenth.
  for (;;) {
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->due <= now_ + 1e-9 &&
          (due == timers_.end() || it->due < due->due || (it->due == due->due && it->id < due->id)))
        due = it;
    if (due == timers_.end()) break;
    // The timer leaves the list before it is called, since fire() may add or cancel timers and
    // invalidate the iterator.
    Fire fire = std::move(due->fire);
    timers_.erase(due);
    if (Event e = fire()) events.push_back(std::move(e));
  }
  if (events.empty()) return;

  std::unique_lock lock(mutex_);
  if (stopping_) return;
  if constexpr (!threads_available) {
    for (auto& e : events) queue_.post(std::move(e));
    handed_ += events.size();
    raised_ = handed_;
    last_raiser_ = std::this_thread::get_id();
    return;
  }
  for (auto& e : events) work_.push_back(std::move(e));
  handed_ += events.size();
  wake_.notify_one();
  // With 4 events handed over earlier and 3 now, target is 7. Waiting releases mutex_ so the
  // worker can count up to it; after a timeout the events stay queued for the worker.
  const std::uint64_t target = handed_;
  if (!done_.wait_for(lock, hand_off_limit, [&] { return raised_ >= target || stopping_; }))
    log_.error(name_ + ": the provider thread is late; its events may arrive a frame later");
}

std::thread::id ProviderThread::last_raiser() const {
  std::lock_guard lock(mutex_);
  return last_raiser_;
}

void ProviderThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !work_.empty(); });
    if (stopping_) return;
    while (!work_.empty()) {
      Event e = std::move(work_.front());
      work_.pop_front();
      // Posting happens outside the lock and counting after it, so raised_ covers only events
      // already posted.
      lock.unlock();
      queue_.post(std::move(e));  // dropped when the engine has closed the queue
      lock.lock();
      last_raiser_ = std::this_thread::get_id();
      ++raised_;
    }
    done_.notify_all();
  }
}

}  // namespace eng
