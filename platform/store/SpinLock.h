// SpinLock: a lock that waits by spinning in user space, never in the kernel.
//
// The settings store guards its values with it so that a write on the frame
// thread makes no system call even while the writer thread copies the values
// out (a contended std::mutex sleeps and wakes through the kernel). Every
// holder keeps it for a short, bounded time.
#pragma once

#include <atomic>

namespace eng {

class SpinLock {
 public:
  void lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire)) {
      // Wait on a plain read so the cache line is not bounced while it is held.
      while (held_.load(std::memory_order_relaxed)) relax();
    }
  }
  bool try_lock() noexcept { return !held_.exchange(true, std::memory_order_acquire); }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

 private:
  static void relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
  }

  std::atomic<bool> held_{false};
};

}  // namespace eng
