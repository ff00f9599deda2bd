// kc-present-probe: a library preloaded into a program under measurement. It
// wraps SDL_RenderPresent and SDL_GL_SwapWindow (a program drawing with
// OpenGL itself presents through the latter) and keeps, in the shared file
// named by KC_PROBE_FILE, the monotonic time at which the first present
// returned and the number of presents so far.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "bench/suite/ProbeData.h"

namespace {

kcprobe::ProbeData* shared() {
  static kcprobe::ProbeData* data = [] () -> kcprobe::ProbeData* {
    const char* path = std::getenv("KC_PROBE_FILE");
    if (!path) return nullptr;
    const int fd = open(path, O_RDWR);
    if (fd < 0) return nullptr;
    void* p = mmap(nullptr, sizeof(kcprobe::ProbeData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<kcprobe::ProbeData*>(p);
  }();
  return data;
}

// SDL's GL renderer presents through SDL_GL_SwapWindow itself: a present of
// the 2D renderer counts once.
thread_local int depth = 0;

void presented() {
  if (depth > 0) return;
  if (kcprobe::ProbeData* d = shared()) {
    std::uint64_t zero = 0;
    std::atomic_ref<std::uint64_t>(d->first_present_ns).compare_exchange_strong(zero, kcprobe::now_ns());
    std::atomic_ref<std::uint64_t>(d->presents).fetch_add(1);
  }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* r) {
  static auto fn = reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  ++depth;
  if (fn) fn(r);
  --depth;
  presented();
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* w) {
  static auto fn = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  ++depth;
  if (fn) fn(w);
  --depth;
  presented();
}
