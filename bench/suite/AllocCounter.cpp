#include "bench/suite/AllocCounter.h"

#include <execinfo.h>

#include <cstdlib>
#include <utility>
#include <new>

namespace {
thread_local std::uint64_t count = 0;
thread_local bool tracing = false;
thread_local benchlog::AllocStack stacks[64];
thread_local int noted = 0;

void note_stack() {
  if (!tracing || noted >= 64) return;
  tracing = false;  // backtrace() may allocate itself
  stacks[noted].depth = backtrace(stacks[noted].frames, 16);
  ++noted;
  tracing = true;
}

void* allocate(std::size_t n) {
  ++count;
  note_stack();
  if (void* p = std::malloc(n ? n : 1)) return p;
  std::abort();  // the suite has no use for running out of memory gracefully
}

void* allocate_aligned(std::size_t n, std::align_val_t al) {
  ++count;
  const auto a = static_cast<std::size_t>(al);
  if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
  std::abort();
}
}  // namespace

namespace benchlog {
std::uint64_t allocations_on_this_thread() { return count; }
void trace_allocations(bool on) {
  if (on) {
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder before the first traced allocation
  }
  tracing = on;
}
int take_allocation_stacks(const AllocStack*& out) {
  out = stacks;
  return std::exchange(noted, 0);
}
}  // namespace benchlog

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
