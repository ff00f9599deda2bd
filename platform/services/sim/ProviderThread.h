// ProviderThread: the worker thread of one simulated provider and its clock.
//
// A provider schedules its answers on the main loop with `after(seconds, fire)`.
// Time is the loop's unscaled frame time, so a pause of the game does not stop
// an advert or a sign-in, and a headless run with a fixed frame time sees every
// answer on the same frame each time. When an answer is due, `fire` runs on the
// main loop (it updates the provider's state and returns the event to raise);
// the worker thread then raises the event by posting it to the engine's main
// queue, and the loop waits (bounded) until it has done so. The event's handlers
// therefore run at the start of the next frame, on the main loop. A build
// without threads (Threads.h) has no worker: the loop posts the events itself,
// and they run at the same frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class Log;
class MainQueue;

class ProviderThread {
 public:
  using Event = std::function<void()>;
  // Runs on the main loop when due; returns the event to raise (or none).
  using Fire = std::function<Event()>;

  ProviderThread(std::string name, MainQueue& queue, Log& log);
  // Stops the worker; events not yet raised are dropped.
  ~ProviderThread();
  ProviderThread(const ProviderThread&) = delete;
  ProviderThread& operator=(const ProviderThread&) = delete;

  // Main loop: schedules `fire` `seconds` of unscaled time from now; returns its id.
  std::uint64_t after(double seconds, Fire fire);
  // Main loop: drops a scheduled answer that has not fired yet.
  void cancel(std::uint64_t id);
  // Main loop: advances the clock, fires what is due in order and has the
  // worker raise the events before returning.
  void advance(double dt);
  // Stops and joins the worker; later events are dropped.
  void stop();

  double now() const { return now_; }
  std::size_t scheduled() const { return timers_.size(); }
  // The thread that raised the last event (for tests of the hand-off).
  std::thread::id last_raiser() const;
  std::thread::id worker_id() const { return worker_.get_id(); }

 private:
  struct Timer {
    double due;
    std::uint64_t id;
    Fire fire;
  };
  void run();

  std::string name_;
  MainQueue& queue_;
  Log& log_;
  double now_ = 0;
  std::uint64_t next_id_ = 1;
  std::vector<Timer> timers_;  // main loop only

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work for the worker, or stop
  std::condition_variable done_;  // the worker raised what it was handed
  std::deque<Event> work_;
  std::uint64_t handed_ = 0, raised_ = 0;
  std::thread::id last_raiser_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace eng
