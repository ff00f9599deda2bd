// RecycledAllocator: a standard allocator over RecycledBlocks, for the lists
// of what a ride makes again and again (an object's components and
// children): the buffers of removed objects serve the next ones.
#pragma once

#include <cstddef>

#include "platform/core/RecycledBlocks.h"

namespace eng {

template <class T>
struct RecycledAllocator {
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t), "recycled blocks have the heap's alignment");

  RecycledAllocator() = default;
  template <class U>
  RecycledAllocator(const RecycledAllocator<U>&) noexcept {}  // NOLINT: rebinding converts

  T* allocate(std::size_t n) { return static_cast<T*>(RecycledBlocks::take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { RecycledBlocks::give(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const RecycledAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace eng
