// kc-present-probe: a library preloaded into a program under measurement. It
// wraps SDL_RenderPresent and SDL_GL_SwapWindow (a program drawing with
// OpenGL itself presents through the latter) and keeps, in the shared file
// named by KC_PROBE_FILE, the monotonic time at which the first present
// returned, the number of presents so far, the SDL renderer that presented
// and, when the program draws with OpenGL, the GL renderer it got (which names
// the driver really used). For every frame after the first it notes what the
// frame cost from one present to the next: the presenting thread's CPU time,
// the whole process's, the wall time and the heap allocations made on that
// thread (the probe takes the allocator's public names and counts them per
// thread before handing them to glibc's), and how many of those were made
// inside the present itself.
//
// A program linked to SDL calls the wrappers in place of SDL's (the preloaded
// library comes first). The game loads SDL itself with dlopen and finds its
// functions with dlsym on the library's handle, which a preloaded definition
// does not stand in for: the probe also wraps dlsym, and hands out its own
// wrapper for those two names, keeping SDL's for the wrapper to call. The
// probe links no SDL itself, so the program starts with the libraries it
// would load without it.
//
// Diagnostics: KC_PROBE_ALLOC_TRACE=N writes to stderr, at each present from
// the Nth on, the call stack of every allocation the presenting thread made
// since the present before (up to 256 a frame, 24 frames each), one line an
// allocation: "kc-probe alloc P: module+offset ...", P the present that ended
// the frame. bench/suite/alloc_sites.py adds them up and names the functions.
#include <SDL.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <errno.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "bench/suite/ProbeData.h"

// glibc's allocator under its own names: the definitions at the end take the
// public names (a preloaded library comes before every other) and forward here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Initial-exec: counting never allocates, even in a thread's first malloc.
thread_local __attribute__((tls_model("initial-exec"))) std::uint64_t thread_allocs = 0;

// The allocation trace of the presenting thread (see the top of the file).
constexpr int kTraceStacks = 256, kTraceDepth = 24;
struct TraceStack {
  void* frames[kTraceDepth];
  int depth;
};
thread_local __attribute__((tls_model("initial-exec"))) bool tracing = false;
thread_local __attribute__((tls_model("initial-exec"))) int traced = 0;
thread_local __attribute__((tls_model("initial-exec"))) std::uint64_t untraced = 0;
thread_local __attribute__((tls_model("initial-exec"))) std::uint64_t thread_presents = 0;
thread_local __attribute__((tls_model("initial-exec"))) TraceStack trace_stacks[kTraceStacks];

// Inlined into each allocator: a stack's first frame is the allocator.
inline __attribute__((always_inline)) void note_allocation() {
  ++thread_allocs;
  if (!tracing) return;
  if (traced >= kTraceStacks) {
    ++untraced;
    return;
  }
  tracing = false;  // backtrace() may allocate itself
  trace_stacks[traced].depth = backtrace(trace_stacks[traced].frames, kTraceDepth);
  ++traced;
  tracing = true;
}

// The present from which the trace runs (0: none).
std::uint64_t trace_from() {
  static const std::uint64_t from = [] {
    const char* v = std::getenv("KC_PROBE_ALLOC_TRACE");
    return v ? std::strtoull(v, nullptr, 10) : 0ull;
  }();
  return from;
}

// Writes the stacks noted since the last present, without allocating.
void write_trace() {
  char line[4096];
  for (int i = 0; i < traced; ++i) {
    int n = std::snprintf(line, sizeof line, "kc-probe alloc %llu:", static_cast<unsigned long long>(thread_presents));
    for (int k = 1; k < trace_stacks[i].depth && n < static_cast<int>(sizeof line) - 300; ++k) {
      void* f = trace_stacks[i].frames[k];
      Dl_info di{};
      if (dladdr(f, &di) && di.dli_fbase)
        n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %s+0x%lx", di.dli_fname,
                           static_cast<unsigned long>(static_cast<char*>(f) - static_cast<char*>(di.dli_fbase) - 1));
      else
        n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " ?+%p", f);
    }
    line[n++] = '\n';
    if (write(2, line, static_cast<std::size_t>(n)) < 0) break;
  }
  if (untraced > 0) {
    const int n =
        std::snprintf(line, sizeof line, "kc-probe alloc %llu: %llu more not traced\n",
                      static_cast<unsigned long long>(thread_presents), static_cast<unsigned long long>(untraced));
    if (write(2, line, static_cast<std::size_t>(n)) < 0) return;
  }
  traced = 0;
  untraced = 0;
}

// At each present of this thread: the frame's stacks out, and the trace on
// once its first present has come.
void trace_present() {
  const std::uint64_t from = trace_from();
  if (from == 0) return;
  tracing = false;
  ++thread_presents;
  write_trace();
  if (thread_presents < from) return;
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder before the first traced allocation
  tracing = true;
}

std::uint64_t cpu_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The clocks at the last present, on the thread that made it.
struct Mark {
  std::uint64_t thread_cpu = 0, process_cpu = 0, wall = 0, allocs = 0, present_allocs = 0;
};
// The allocations this thread made inside SDL's present so far.
thread_local __attribute__((tls_model("initial-exec"))) std::uint64_t thread_present_allocs = 0;
thread_local __attribute__((tls_model("initial-exec"))) bool marked = false;
thread_local __attribute__((tls_model("initial-exec"))) Mark last_mark;

// Notes the frame that ended with this present (none for a thread's first).
void note_frame(kcprobe::ProbeData& d, std::uint64_t presents_before) {
  Mark now{cpu_ns(CLOCK_THREAD_CPUTIME_ID), cpu_ns(CLOCK_PROCESS_CPUTIME_ID), kcprobe::now_ns(), thread_allocs,
           thread_present_allocs};
  if (marked && presents_before >= 1 && presents_before - 1 < kcprobe::ProbeData::max_frames) {
    kcprobe::FrameSample& f = d.frames[presents_before - 1];
    f.thread_cpu_us = static_cast<float>(now.thread_cpu - last_mark.thread_cpu) / 1e3f;
    f.process_cpu_us = static_cast<float>(now.process_cpu - last_mark.process_cpu) / 1e3f;
    f.wall_us = static_cast<float>(now.wall - last_mark.wall) / 1e3f;
    f.allocs = static_cast<std::uint32_t>(now.allocs - last_mark.allocs);
    f.present_allocs = static_cast<std::uint32_t>(now.present_allocs - last_mark.present_allocs);
  }
  marked = true;
  last_mark = now;
}

kcprobe::ProbeData* shared() {
  static kcprobe::ProbeData* data = []() -> kcprobe::ProbeData* {
    const char* path = std::getenv("KC_PROBE_FILE");
    if (!path) return nullptr;
    const int fd = open(path, O_RDWR);
    if (fd < 0) return nullptr;
    // A file smaller than the record (a reader that wants only the header)
    // is grown to it: writing past a mapped file's end would kill the game.
    struct stat st {};
    if (fstat(fd, &st) != 0 || (static_cast<std::size_t>(st.st_size) < sizeof(kcprobe::ProbeData) &&
                                ftruncate(fd, static_cast<off_t>(sizeof(kcprobe::ProbeData))) != 0)) {
      close(fd);
      return nullptr;
    }
    void* p = mmap(nullptr, sizeof(kcprobe::ProbeData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<kcprobe::ProbeData*>(p);
  }();
  return data;
}

using DlsymFn = void* (*)(void*, const char*);
using PresentFn = void (*)(SDL_Renderer*);
using SwapFn = void (*)(SDL_Window*);

// glibc's dlsym (since 2.34 in libc at GLIBC_2.34, before in libdl at GLIBC_2.2.5).
DlsymFn real_dlsym() {
  static const DlsymFn fn = [] {
    void* f = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!f) f = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return reinterpret_cast<DlsymFn>(f);
  }();
  return fn;
}

// SDL's functions as a program that loads SDL itself found them (null until
// then), and the library it found them in.
std::atomic<PresentFn> sdl_present{nullptr};
std::atomic<SwapFn> sdl_swap{nullptr};
std::atomic<void*> sdl_library{nullptr};

// A function of the program's SDL, for the probe's own questions.
void* sdl_function(const char* name) {
  void* lib = sdl_library.load();
  const DlsymFn real = real_dlsym();
  return real ? real(lib ? lib : RTLD_DEFAULT, name) : nullptr;
}

// The renderer string of the GL context current on this thread, if any; asked
// after the first present's time is taken, so it adds nothing to that time.
void note_renderer(kcprobe::ProbeData& d) {
  using CurrentFn = SDL_GLContext (*)();
  using ProcFn = void* (*)(const char*);
  using GetStringFn = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto current = reinterpret_cast<CurrentFn>(sdl_function("SDL_GL_GetCurrentContext"));
  const auto proc = reinterpret_cast<ProcFn>(sdl_function("SDL_GL_GetProcAddress"));
  if (!current || !proc || !current()) return;
  const auto get = reinterpret_cast<GetStringFn>(proc("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  if (name) std::strncpy(d.gl_renderer, reinterpret_cast<const char*>(name), sizeof d.gl_renderer - 1);
}

// SDL's GL renderer presents through SDL_GL_SwapWindow itself: a present of
// the 2D renderer counts once.
thread_local int depth = 0;

void presented(SDL_Renderer* r) {
  if (depth > 0) return;
  trace_present();
  if (kcprobe::ProbeData* d = shared()) {
    std::uint64_t zero = 0;
    const bool first =
        std::atomic_ref<std::uint64_t>(d->first_present_ns).compare_exchange_strong(zero, kcprobe::now_ns());
    note_frame(*d, std::atomic_ref<std::uint64_t>(d->presents).load());
    std::atomic_ref<std::uint64_t>(d->presents).fetch_add(1);
    if (!first) return;
    note_renderer(*d);
    using InfoFn = int (*)(SDL_Renderer*, SDL_RendererInfo*);
    const auto info = reinterpret_cast<InfoFn>(sdl_function("SDL_GetRendererInfo"));
    SDL_RendererInfo i{};
    if (r && info && info(r, &i) == 0 && i.name) std::strncpy(d->sdl_renderer, i.name, sizeof d->sdl_renderer - 1);
  }
}

PresentFn present_fn() {
  if (PresentFn f = sdl_present.load()) return f;
  static const auto linked = reinterpret_cast<PresentFn>(real_dlsym()(RTLD_NEXT, "SDL_RenderPresent"));
  return linked;
}

SwapFn swap_fn() {
  if (SwapFn f = sdl_swap.load()) return f;
  static const auto linked = reinterpret_cast<SwapFn>(real_dlsym()(RTLD_NEXT, "SDL_GL_SwapWindow"));
  return linked;
}

// The wrappers' work, at addresses nothing can interpose on.
void probe_present(SDL_Renderer* r) {
  const PresentFn fn = present_fn();
  const std::uint64_t before = thread_allocs;
  ++depth;
  if (fn) fn(r);
  --depth;
  if (depth == 0) thread_present_allocs += thread_allocs - before;
  presented(r);
}

void probe_swap(SDL_Window* w) {
  const SwapFn fn = swap_fn();
  const std::uint64_t before = thread_allocs;
  ++depth;
  if (fn) fn(w);
  --depth;
  if (depth == 0) thread_present_allocs += thread_allocs - before;
  presented(nullptr);
}

// Whether `f` is code of this library.
bool in_probe(void* f) {
  Dl_info mine{}, theirs{};
  return dladdr(reinterpret_cast<void*>(&probe_present), &mine) != 0 && dladdr(f, &theirs) != 0 &&
         mine.dli_fbase == theirs.dli_fbase;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* r) { probe_present(r); }

extern "C" void SDL_GL_SwapWindow(SDL_Window* w) { probe_swap(w); }

// Lookups of RTLD_NEXT are answered as if asked from this library; nothing
// the suite measures asks for one from elsewhere.
extern "C" void* dlsym(void* handle, const char* name) {
  const DlsymFn real = real_dlsym();
  void* f = real ? real(handle, name) : nullptr;
  if (!f || handle == RTLD_NEXT || handle == RTLD_DEFAULT) return f;
  // Only these two names are looked at further (dladdr is slow in a large library).
  const bool present = std::strcmp(name, "SDL_RenderPresent") == 0;
  if (!present && std::strcmp(name, "SDL_GL_SwapWindow") != 0) return f;
  if (in_probe(f)) return f;
  sdl_library.store(handle);
  if (present) {
    sdl_present.store(reinterpret_cast<PresentFn>(f));
    return reinterpret_cast<void*>(&probe_present);
  }
  sdl_swap.store(reinterpret_cast<SwapFn>(f));
  return reinterpret_cast<void*>(&probe_swap);
}

// The allocator's public names: each allocation is counted on its thread.
extern "C" {

void* malloc(std::size_t n) {
  note_allocation();
  return __libc_malloc(n);
}

void* calloc(std::size_t n, std::size_t size) {
  note_allocation();
  return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t n) {
  note_allocation();
  return __libc_realloc(p, n);
}

void free(void* p) { __libc_free(p); }

void* memalign(std::size_t align, std::size_t n) {
  note_allocation();
  return __libc_memalign(align, n);
}

void* aligned_alloc(std::size_t align, std::size_t n) {
  note_allocation();
  return __libc_memalign(align, n);
}

int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  note_allocation();
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
