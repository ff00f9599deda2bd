// AllocCounter: the suite binary replaces the global operator new so that a
// measurement can count the heap allocations one thread makes.
#pragma once

#include <cstdint>

namespace benchlog {

// Allocations through operator new made by the calling thread so far.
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
