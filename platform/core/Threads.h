// Threads: whether this build may start threads of its own.
//
// Every build may but the browser's build without threads: a page that is not
// cross-origin isolated has no shared memory, so no threads. There the work
// that threads do elsewhere runs on the main loop between frames: the settings
// store saves when its owner polls it, the simulated providers raise their
// events on the loop itself, and pictures are decoded a few at a time.
#pragma once

namespace eng {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threads_available = false;
#else
inline constexpr bool threads_available = true;
#endif

}  // namespace eng
