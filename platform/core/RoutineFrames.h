// RoutineFrames: the memory of ended routines' coroutine frames, kept on the
// thread that let it go for the next routine of its size class, so a routine
// started in a steady ride (a coin's sparkle, a power-up's countdown) does not
// reach the heap. A frame is built afresh in that memory by the coroutine
// itself (its locals and promise from their initialisers): nothing of the
// routine before it remains.
#pragma once

#include <cstddef>

namespace eng {

class RoutineFrames {
 public:
  // Frames up to this size are kept, in classes of `granule` bytes, at most
  // `kept_per_class` of each on a thread; larger ones come from the heap.
  static constexpr std::size_t granule = 64;
  static constexpr std::size_t largest = 4096;
  static constexpr std::size_t kept_per_class = 32;

  static void* take(std::size_t size);
  // `size` is the size `take` was asked for.
  static void give(void* p, std::size_t size) noexcept;
  // The frames kept on the calling thread.
  static std::size_t kept() noexcept;
};

}  // namespace eng
