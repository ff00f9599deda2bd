// ProbeData: what the present probe shares with the suite through a mapped
// file: when the first frame was presented, how many were, the GL renderer
// that drew the first one (empty when no GL context was current) and the SDL
// renderer that presented it (empty for a program presenting GL itself).
#pragma once

#include <time.h>

#include <cstdint>

namespace kcprobe {

struct ProbeData {
  std::uint64_t first_present_ns = 0;  // CLOCK_MONOTONIC, 0 until the first present
  std::uint64_t presents = 0;
  char gl_renderer[128] = {};  // GL_RENDERER, NUL-terminated, written once after the first present
  char sdl_renderer[32] = {};   // SDL_RendererInfo's name ("software", "opengl", ...), likewise
};

inline std::uint64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace kcprobe
