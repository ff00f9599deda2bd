// RecycledBlocks: the memory of what a ride makes and removes again and again
// (coroutine frames of routines, scene objects, their components), kept on
// the thread that let it go for the next block of its size class, so that a
// spawn or a routine in a steady ride does not reach the heap. Only memory is
// recycled: each object is built afresh in it by its constructor, so nothing
// of the one before remains.
#pragma once

#include <cstddef>
#include <new>

namespace eng {

class RecycledBlocks {
 public:
  // Blocks up to this size are kept, in classes of `granule` bytes, up to
  // `kept_bytes` of each class on a thread; larger ones come from the heap.
  static constexpr std::size_t granule = 64;
  static constexpr std::size_t largest = 2048;
  static constexpr std::size_t kept_bytes = 32768;

  static void* take(std::size_t size);
  // `size` is the size `take` was asked for.
  static void give(void* p, std::size_t size) noexcept;
  // The blocks kept on the calling thread.
  static std::size_t kept() noexcept;
  // Takes from the heap, now, what a ride's first spawns and routines would:
  // each class kept with at least `stocked_bytes` of blocks (four at least),
  // so that the first copies of a kind do not reach the heap either.
  static constexpr std::size_t stocked_bytes = 8192;
  static void stock();
  // Keeps `count` more blocks for `size` bytes (up to the class's limit).
  static void add_stock(std::size_t size, std::size_t count);
};

// Class-wide allocation through RecycledBlocks (over-aligned types from the heap).
#define KC_RECYCLED_BLOCKS                                                                                  \
  static void* operator new(std::size_t size) { return ::eng::RecycledBlocks::take(size); }                 \
  static void operator delete(void* p, std::size_t size) noexcept { ::eng::RecycledBlocks::give(p, size); } \
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }       \
  static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept { ::operator delete(p, size, a); }

}  // namespace eng
