#include "bench/suite/AllocCounter.h"

#include <errno.h>
#include <execinfo.h>

#include <cstddef>
#include <utility>

// glibc's allocator under its own names: the definitions below take the
// public names (the executable's symbols come first for every shared library
// too, SDL and libstdc++ included) and forward here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// Initial-exec: reading the counter never allocates, even in the first malloc of a thread.
#define KC_TLS thread_local __attribute__((tls_model("initial-exec")))
KC_TLS std::uint64_t count = 0;
KC_TLS bool tracing = false;
KC_TLS benchlog::AllocStack stacks[64];
KC_TLS int noted = 0;

void note() {
  ++count;
  if (!tracing || noted >= 64) return;
  tracing = false;  // backtrace() may allocate itself
  stacks[noted].depth = backtrace(stacks[noted].frames, 16);
  ++noted;
  tracing = true;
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

extern "C" {

void* malloc(std::size_t n) {
  note();
  return __libc_malloc(n);
}

void* calloc(std::size_t n, std::size_t size) {
  note();
  return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t n) {
  note();
  return __libc_realloc(p, n);
}

void free(void* p) { __libc_free(p); }

void* memalign(std::size_t align, std::size_t n) {
  note();
  return __libc_memalign(align, n);
}

void* aligned_alloc(std::size_t align, std::size_t n) {
  note();
  return __libc_memalign(align, n);
}

int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  note();
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
