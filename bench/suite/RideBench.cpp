/*
 * Rides a scene with the autoplay bot in a real engine, window and renderer, and prints what the
 * frames cost. For each frame the bot acts, the scene is marked, counters and clocks are read, the
 * engine steps and the renderer draws, and all are read again. A frame whose two marks are equal
 * counts as steady, and its allocations are summed apart from the others'. A failure during set-up
 * returns 1 before any figure is printed; one found after the ride changes the exit code only.
 */
#include "bench/suite/RideBench.h"

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameClasses.h"
#include "app/LargeBuffers.h"
#include "bench/suite/AllocCounter.h"
#include "bench/suite/DrawRecorder.h"
#include "bench/suite/Timing.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/sim/SimulatedServices.h"
#include "tests/support/Harness.h"

namespace benchlog {
namespace {


// What tells a frame that made objects, started a routine (a coroutine's frame
// is allocated) or changed a text from a steady one.
struct SceneMark {
  // Compared by address only: a change of scene during the frame makes the two marks differ.
  const eng::Scene* scene = nullptr;
  std::size_t objects = 0;
  // Catches what the count misses: one object removed and another appended leave `objects` equal,
  // but the last pointer differs.
  const eng::GameObject* last = nullptr;
  std::uint64_t text_versions = 0;
  std::uint64_t routines = 0;

  // Walks the components of all objects to add up the label versions. Without a scene the default
  // mark comes back, and two such marks are equal.
  static SceneMark of(eng::Engine& engine) {
    SceneMark m;
    m.scene = engine.scene();
    if (!m.scene) return m;
    const auto& all = m.scene->objects();
    m.objects = all.size();
    m.routines = m.scene->routines_started();
    m.last = all.empty() ? nullptr : all.back().get();
    for (const auto& o : all)
      for (const auto& c : o->components())
        if (const auto* t = dynamic_cast<const eng::TextLabel*>(c.get())) m.text_versions += t->version;
    return m;
  }
  // Memberwise, so a field added to the mark takes part in the steady test without further code.
  bool operator==(const SceneMark&) const = default;
};

}  // namespace

namespace {

// VmHWM of /proc/self/status: the peak resident memory of this process's own
// address space, from its start; 0 when it cannot be read.
long own_peak_kb() {
  // The offset 6 is the length of "VmHWM:"; atol passes over the blanks and stops at the unit, so
  // "VmHWM:   51234 kB" gives 51234.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

}  // namespace

int ride_child(long frames, long skip, const std::string& draw_log) {
  namespace fs = std::filesystem;
  // As the game sets its allocator, so that the ride's memory is the game's.
  give_large_buffers_back();
  const bool recording = !draw_log.empty();
  // The process id keeps children running at the same time apart; a directory left under a reused
  // id is removed before the engine sees it.
  const fs::path data = fs::temp_directory_path() / ("kc-bench-ride-" + std::to_string(::getpid()));
  fs::remove_all(data);
  if (recording) start_recording();
  int code = 0;
  {
    // The enclosing block ends the engine's life before the recording is stopped and the data
    // directory removed below.
    eng::EngineConfig config;
    config.content_dir = KC_SOURCE_CONTENT_DIR;
    config.data_dir = data;
    config.seed = 1;
    eng::Engine engine(config, eng::platform_parts());
    register_game_classes(engine.registry());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "kc-bench-suite: no SDL video: %s\n", SDL_GetError());
      return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Kovan Cycling", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0);
    if (!window) {
      std::fprintf(stderr, "kc-bench-suite: no window: %s\n", SDL_GetError());
      return 1;
    }
    eng::set_services(engine, eng::make_simulated_services(engine));
    // As in the game's window, which has no dump to note its sounds for.
    engine.keep_sound_notes(false);
    if (std::string err = engine.start("1"); !err.empty()) {
      std::fprintf(stderr, "kc-bench-suite: %s\n", err.c_str());
      return 1;
    }
    {
      // The inner block destroys the renderer before SDL_DestroyWindow takes away the window it
      // draws into.
      eng::Renderer renderer(engine, window);
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer.sdl(), &info);
      Autoplay bot;
      // KC_BENCH_ALLOC_TRACE=1: where the steady frames allocate (diagnostics).
      const bool trace = std::getenv("KC_BENCH_ALLOC_TRACE") != nullptr;
      std::map<std::vector<void*>, int> sites;
      std::vector<double> costs, cpu_costs, process_costs;
      std::uint64_t steady_frames = 0, steady_allocs = 0, steady_max = 0, other_allocs = 0;
      for (long i = 0; i < frames && !engine.quit_requested(); ++i) {
        // The bot acts ahead of the mark, the counter and the clocks, so its time and allocations
        // are not the frame's.
        bot.before_frame(engine);
        const SceneMark before = SceneMark::of(engine);
        const std::uint64_t a0 = allocations_on_this_thread();
        // The clocks nest: process, thread, wall on the way in and the reverse on the way out, so
        // the wall interval holds no read of the CPU clocks.
        const double p0 = process_cpu_us();
        const double c0 = thread_cpu_us();
        const auto t0 = std::chrono::steady_clock::now();
        if (trace) trace_allocations(true);
        test::step_frames(engine);
        renderer.draw_frame();
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = thread_cpu_us();
        const double p1 = process_cpu_us();
        if (trace) trace_allocations(false);
        const AllocStack* stacks = nullptr;
        const int traced = take_allocation_stacks(stacks);
        // Taken before the second mark and the push_backs below, whose own allocations would
        // otherwise count as the frame's.
        const std::uint64_t allocs = allocations_on_this_thread() - a0;
        // Skipped frames have run in full and only go unrecorded: 1000 frames with skip 100 leave
        // 900 samples, fewer if the engine quits early.
        if (i < skip) continue;
        costs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        cpu_costs.push_back(c1 - c0);
        process_costs.push_back(p1 - p0);
        if (SceneMark::of(engine) == before) {
          ++steady_frames;
          for (int k = 0; k < traced; ++k)
            ++sites[std::vector<void*>(stacks[k].frames + 1, stacks[k].frames + stacks[k].depth)];
          steady_allocs += allocs;
          steady_max = std::max(steady_max, allocs);
        } else {
          other_allocs += allocs;
        }
      }
      for (const auto& [stack, n] : sites) {
        std::fprintf(stderr, "alloc site x%d:", n);
        for (void* f : stack) {
          // A return address points just past its call. Subtracting the load base and 1 gives a
          // file offset inside the call, which a symbolizer maps to the calling line: base +
          // 0x1240 prints as +0x123f.
          Dl_info di{};
          if (dladdr(f, &di) && di.dli_fbase)
            std::fprintf(stderr, " %s+0x%lx", di.dli_fname,
                         static_cast<unsigned long>(static_cast<char*>(f) - static_cast<char*>(di.dli_fbase) - 1));
        }
        std::fprintf(stderr, "\n");
      }
      std::printf("renderer %s\nframes %zu\nmedian_us %.1f\np99_us %.1f\n", info.name, costs.size(),
                  percentile(costs, 0.5), percentile(costs, 0.99));
      std::printf("cpu_median_us %.1f\ncpu_p99_us %.1f\n", percentile(cpu_costs, 0.5), percentile(cpu_costs, 0.99));
      std::printf("process_median_us %.1f\nprocess_p99_us %.1f\n", percentile(process_costs, 0.5),
                  percentile(process_costs, 0.99));
      std::printf("steady_frames %llu\nsteady_allocs %llu\nsteady_allocs_max %llu\nother_allocs %llu\n",
                  static_cast<unsigned long long>(steady_frames), static_cast<unsigned long long>(steady_allocs),
                  static_cast<unsigned long long>(steady_max), static_cast<unsigned long long>(other_allocs));
    }
    SDL_DestroyWindow(window);
    if (!engine.failure().empty()) code = 1;
  }
  if (recording) {
    std::string err;
    if (!stop_recording(draw_log, err)) {
      std::fprintf(stderr, "kc-bench-suite: %s\n", err.c_str());
      code = 1;
    }
  }
  // The peak of this process's own memory: getrusage's would count the
  // suite's as it stood when it started this child.
  std::printf("maxrss_kb %ld\n", own_peak_kb());
  std::fflush(stdout);
  fs::remove_all(data);
  return code;
}

}  // namespace benchlog
