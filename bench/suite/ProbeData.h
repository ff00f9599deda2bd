// ProbeData: what the present probe shares with the suite through a mapped
// file: when the first frame was presented, how many were, the GL renderer
// that drew the first one (empty when no GL context was current), the SDL
// renderer that presented it (empty for a program presenting GL itself), and
// what each frame cost the program from one present to the next.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>

namespace kcprobe {

// One frame as the presenting thread saw it: from the return of the present
// before to the return of its own.
struct FrameSample {
  float thread_cpu_us;   // the presenting thread's CPU time
  float process_cpu_us;  // every thread of the process (a GL driver's included)
  float wall_us;
  std::uint32_t allocs;          // malloc, calloc, realloc and aligned allocations on the presenting thread
  std::uint32_t present_allocs;  // of those, the ones made inside the present itself
};

struct ProbeData {
  static constexpr std::size_t max_frames = 8192;
  std::uint64_t first_present_ns = 0;  // CLOCK_MONOTONIC, 0 until the first present
  std::uint64_t presents = 0;
  char gl_renderer[128] = {};  // GL_RENDERER, NUL-terminated, written once after the first present
  char sdl_renderer[32] = {};  // SDL_RendererInfo's name ("software", "opengl", ...), likewise
  // frames[i] is the frame that ended with present i + 2 (the first present
  // starts the count); written before `presents` counts that present.
  FrameSample frames[max_frames] = {};
};

inline std::uint64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace kcprobe
