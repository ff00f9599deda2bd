// AllocCounter: the suite binary and its bare SDL floor replace malloc,
// calloc, realloc and the aligned allocators (forwarding to glibc's own), so
// that a measurement counts every heap allocation one thread makes: the
// game's, the C++ library's and SDL's alike. free is not counted.
#pragma once

#include <cstdint>

namespace benchlog {

// malloc, calloc, realloc and aligned allocations made by the calling thread so far.
std::uint64_t allocations_on_this_thread();

// Diagnostics: while on, the calling thread's allocations keep their call
// stacks (up to 64 a stretch, 16 frames each) until the next take.
void trace_allocations(bool on);
struct AllocStack {
  void* frames[16];
  int depth;
};
// The stacks noted since the last call, and how many there were.
int take_allocation_stacks(const AllocStack*& stacks);

}  // namespace benchlog
