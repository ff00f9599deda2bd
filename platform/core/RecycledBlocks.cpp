#include "platform/core/RecycledBlocks.h"

#include <algorithm>
#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KC_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KC_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KC_POISON(p, n) ((void)(p), (void)(n))
#define KC_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng {
namespace {

constexpr std::size_t classes = RecycledBlocks::largest / RecycledBlocks::granule;

// A kept block's memory holds the link to the next one of its class.
struct Free {
  Free* next;
};

// Each thread's kept blocks, given back to the heap when the thread ends.
struct Lists {
  std::array<Free*, classes> head{};
  std::array<std::size_t, classes> count{};

  ~Lists();
};

// Set once the thread's lists are gone: blocks let go after that (by objects
// destroyed late at exit) go straight back to the heap.
thread_local bool lists_gone = false;

Lists::~Lists() {
  lists_gone = true;
  for (std::size_t c = 0; c < classes; ++c)
    while (Free* f = head[c]) {
      KC_UNPOISON(f, (c + 1) * RecycledBlocks::granule);
      head[c] = f->next;
      ::operator delete(f);
    }
}

thread_local Lists lists;

// The class of a block of `size` bytes, or `classes` when it is not kept.
std::size_t class_of(std::size_t size) {
  return size == 0 || size > RecycledBlocks::largest ? classes : (size - 1) / RecycledBlocks::granule;
}

// The most blocks kept of class `c`.
std::size_t kept_limit(std::size_t c) {
  return std::max<std::size_t>(16, RecycledBlocks::kept_bytes / ((c + 1) * RecycledBlocks::granule));
}

}  // namespace

void* RecycledBlocks::take(std::size_t size) {
  const std::size_t c = class_of(size);
  if (c == classes || lists_gone) return ::operator new(size);
  if (Free* f = lists.head[c]) {
    KC_UNPOISON(f, (c + 1) * granule);
    lists.head[c] = f->next;
    --lists.count[c];
    return f;
  }
  return ::operator new((c + 1) * granule);
}

void RecycledBlocks::give(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t c = class_of(size);
  if (c == classes || lists_gone || lists.count[c] >= kept_limit(c)) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<Free*>(p);
  f->next = lists.head[c];
  lists.head[c] = f;
  ++lists.count[c];
  KC_POISON(f, (c + 1) * granule);
}

void RecycledBlocks::stock() {
  if (lists_gone) return;
  for (std::size_t c = 0; c < classes; ++c) {
    const std::size_t bytes = (c + 1) * granule;
    const std::size_t want = std::min(kept_limit(c), std::max<std::size_t>(4, stocked_bytes / bytes));
    while (lists.count[c] < want) give(::operator new(bytes), bytes);
  }
}

void RecycledBlocks::add_stock(std::size_t size, std::size_t count) {
  const std::size_t c = class_of(size);
  if (c == classes || lists_gone) return;
  const std::size_t bytes = (c + 1) * granule;
  for (std::size_t i = 0; i < count && lists.count[c] < kept_limit(c); ++i) give(::operator new(bytes), bytes);
}

std::size_t RecycledBlocks::kept() noexcept {
  std::size_t n = 0;
  if (lists_gone) return n;
  for (std::size_t c : lists.count) n += c;
  return n;
}

}  // namespace eng
