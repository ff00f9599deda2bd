// Routine: a timed routine written as a C++20 coroutine.
//
//   eng::Routine crashedShow() {
//     overlay.set_active(true);
//     co_await eng::wait(1.0f);
//     overlay.set_active(false);
//   }
//   ...  start(crashedShow());
//
// A started routine runs at once up to its first wait. Waits count scaled game
// time, so a time scale of 0 holds them. A routine belongs to the component
// that started it and ends with it; nothing else cancels a routine. Routines
// are member functions or take their inputs by value: a coroutine lambda's
// captures do not survive its first suspension.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

#include "platform/core/RecycledBlocks.h"

namespace eng {

class Routine {
 public:
  struct promise_type {
    double wait_seconds = 0.0;  // the wait asked for by the last co_await

    // Frames come from, and go back to, recycled memory.
    KC_RECYCLED_BLOCKS

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The awaitable of `co_await wait(seconds)`.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait_seconds = seconds; }
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) { return WaitSeconds{seconds}; }

}  // namespace eng
