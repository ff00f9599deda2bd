#include "app/LargeBuffers.h"

// Any header of the C library says whether it is glibc's.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void give_large_buffers_back() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
