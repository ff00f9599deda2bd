// kc-bench-floor: bare SDL2 programs that set the floors of the suite, with no
// game code linked in.
//   replay LOG [SKIP [FRAMES]]
//                      draws the recorded frames (the first FRAMES of them) of a ride with the same
//                      textures in the same order; prints the frame costs
//                      (wall, frame thread CPU, whole process CPU), the heap
//                      allocations of the frame thread and how the log's
//                      copies meet their textures
//   first-frame        opens the window, presents one cleared frame, exits
//   idle SECONDS       opens the window, draws once, then only waits for
//                      events at 60 Hz
//   one-pass FRAMES    the one-pass limit of a frame: each frame copies one
//                      opaque texture, in the window's own pixel order, over
//                      every pixel once (no clear, no blending) and presents,
//                      paced at 60 Hz like the game's window; the present
//                      probe measures it as it measures the game
// The window is 1280x720 on whatever video driver the environment names.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/suite/AllocCounter.h"
#include "bench/suite/DrawLog.h"
#include "bench/suite/Timing.h"

namespace {

using benchlog::DrawOp;
using benchlog::percentile;
using benchlog::process_cpu_us;
using benchlog::thread_cpu_us;

// Opens the 1280x720 window through the caller's reference and returns its renderer, or null when
// the video subsystem, the window or both renderer requests fail. Each mode below starts here and
// gives up with exit code 1 on null.
SDL_Renderer* open_renderer(SDL_Window*& window) {
  // As the game's renderer does: SDL's software renderer draws into the
  // window's own framebuffer, not into a GL texture.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // Applies only when the environment asked for the software renderer and left framebuffer
  // acceleration unset, so an explicit choice is kept. The hint has to be in place before the
  // window gets its framebuffer, hence before the video subsystem and window are created.
  if (driver && SDL_strcasecmp(driver, "software") == 0 && !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0);
  if (!window) return nullptr;
  // The same request as the game's renderer.
  SDL_Renderer* r =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  // Falls back to plain software rendering, without vsync, when no renderer offers all three
  // requested features.
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (r) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  return r;
}


// Replays a log frame by frame in three stages: make the frame's new textures, time its draw calls
// and present, then destroy the textures it released. Only the middle stage lies between the clock
// readings. The figures go to standard output and the diagnostics to standard error, so the two
// never mix.
int replay(const char* file, long skip, long frames) {
  benchlog::DrawLog log;
  std::string err;
  if (!log.load(file, err)) {
    std::fprintf(stderr, "kc-bench-floor: %s\n", err.c_str());
    return 1;
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* r = open_renderer(window);
  if (!r) {
    std::fprintf(stderr, "kc-bench-floor: no renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  std::vector<SDL_Texture*> tex;
  // Turns a recorded id into its live texture. A negative id, one beyond the table, or one whose
  // texture failed or was destroyed gives null, and the copy and texture-state cases then skip the
  // call.
  auto texture = [&](std::int32_t id) -> SDL_Texture* {
    return id >= 0 && static_cast<std::size_t>(id) < tex.size() ? tex[static_cast<std::size_t>(id)] : nullptr;
  };
  // One entry per counted frame in each, pushed together, so the same index means the same frame.
  std::vector<double> costs, cpu_costs, process_costs;
  // Ids released during the current frame. They wait here until the clocks have been read, which
  // keeps the cost of destruction out of the frame and leaves the textures usable by its remaining
  // calls.
  std::vector<std::int32_t> dying;
  // Allocations of frames that make or release no texture (those allocate by nature).
  std::uint64_t steady_frames = 0, steady_allocs = 0, steady_max = 0;
  std::size_t at = 0;
  long frame = 0;
  // KC_BENCH_ALLOC_BY_OP=1: which recorded calls allocate (diagnostics, on standard error).
  const bool by_op = std::getenv("KC_BENCH_ALLOC_BY_OP") != nullptr;
  // Indexed directly by the operation's kind, so present has to stay the highest kind for the
  // array and the report loop to cover them all.
  std::uint64_t op_allocs[DrawOp::present + 1] = {};
  int noted = 0;
  // KC_BENCH_OP_COST=1: what each texture's copies cost over the ride (diagnostics, on standard error).
  const bool by_cost = std::getenv("KC_BENCH_OP_COST") != nullptr;
  struct Cost {
    long copies = 0;
    double px = 0, us = 0;
    Uint32 format = 0;
    int blend = 0, w = 0, h = 0;
    bool modulated = false;
  };
  std::map<std::int32_t, Cost> costs_of;
  // Each pass handles the operations from at up to end, where end is the next present or the end
  // of the log. With create, copy, present, clear, present, the first pass has at 0 and end 2, the
  // second at 3 and end 4. A FRAMES value of zero or less means the whole log.
  while (at < log.ops.size() && (frames <= 0 || frame < frames)) {
    std::size_t end = at;
    while (end < log.ops.size() && log.ops[end].kind != DrawOp::present) ++end;
    // Textures new in this frame are made before its clock starts: making
    // them is the game's work (decoding, text), not drawing.
    for (std::size_t i = at; i < end; ++i) {
      const DrawOp& op = log.ops[i];
      if (op.kind != DrawOp::create) continue;
      const benchlog::TextureBlob& b = log.blobs[static_cast<std::size_t>(op.aux)];
      // The surface only borrows the blob's pixels, and the cast is there because SDL takes a
      // non-const pointer. The texture made from it holds its own copy, so the surface can be
      // freed at once.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(b.pixels.data()), b.w, b.h,
                                                          SDL_BITSPERPIXEL(b.format), b.pitch, b.format);
      // Ids are used as direct indexes, so the table grows to fit the largest one seen: id 7 with
      // three entries makes it eight long, the gap filled with nulls.
      if (tex.size() <= static_cast<std::size_t>(op.tex)) tex.resize(static_cast<std::size_t>(op.tex) + 1, nullptr);
      tex[static_cast<std::size_t>(op.tex)] = s ? SDL_CreateTextureFromSurface(r, s) : nullptr;
      if (s) SDL_FreeSurface(s);
    }
    // A frame that makes or releases a texture still counts towards the timings but is left out of
    // the steady allocation figures.
    bool textures_change = false;
    for (std::size_t i = at; i < end; ++i)
      textures_change = textures_change || log.ops[i].kind == DrawOp::create || log.ops[i].kind == DrawOp::destroy;
    // The readings nest: wall time is taken last here and first after the present, so it excludes
    // the cost of reading the other counters. Keep the two sequences mirrored.
    const std::uint64_t a0 = benchlog::allocations_on_this_thread();
    const double p0 = process_cpu_us();
    const double c0 = thread_cpu_us();
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = at; i < end; ++i) {
      const DrawOp& op = log.ops[i];
      SDL_Texture* t = texture(op.tex);
      const std::uint64_t op_a0 = by_op ? benchlog::allocations_on_this_thread() : 0;
      switch (op.kind) {
        // Already done before the clocks started.
        case DrawOp::create: break;
        case DrawOp::destroy: dying.push_back(op.tex); break;
        case DrawOp::blend_mode:
          if (t) SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(op.aux));
          break;
        case DrawOp::scale_mode:
          if (t) SDL_SetTextureScaleMode(t, static_cast<SDL_ScaleMode>(op.aux));
          break;
        case DrawOp::color_mod:
          if (t) SDL_SetTextureColorMod(t, op.r, op.g, op.b);
          break;
        case DrawOp::alpha_mod:
          if (t) SDL_SetTextureAlphaMod(t, op.a);
          break;
        case DrawOp::draw_color: SDL_SetRenderDrawColor(r, op.r, op.g, op.b, op.a); break;
        case DrawOp::draw_blend: SDL_SetRenderDrawBlendMode(r, static_cast<SDL_BlendMode>(op.aux)); break;
        case DrawOp::clear: SDL_RenderClear(r); break;
        // For a clip operation the source rectangle carries the clip area; without one, null turns
        // clipping off.
        case DrawOp::clip: SDL_RenderSetClipRect(r, op.has_src ? &op.src : nullptr); break;
        case DrawOp::fill_rect: SDL_RenderFillRectF(r, &op.dst); break;
        case DrawOp::copy:
          if (t && by_cost) {
            Cost& k = costs_of[op.tex];
            const double q0 = thread_cpu_us();
            SDL_RenderCopyF(r, t, op.has_src ? &op.src : nullptr, &op.dst);
            // SDL may queue render commands, so the flush makes the copy run before the CPU time
            // is read again. It also changes how the frame is batched, so frame costs from such a
            // run are not comparable with a normal one.
            SDL_RenderFlush(r);
            k.us += thread_cpu_us() - q0;
            ++k.copies;
            k.px += static_cast<double>(op.dst.w) * op.dst.h;
            SDL_QueryTexture(t, &k.format, nullptr, &k.w, &k.h);
            SDL_BlendMode bm;
            SDL_GetTextureBlendMode(t, &bm);
            k.blend = bm;
            Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
            SDL_GetTextureColorMod(t, &cr, &cg, &cb);
            SDL_GetTextureAlphaMod(t, &ca);
            // Stays set once any copy of this texture used a colour or alpha other than 255, while
            // format, size and blend mode show the latest copy.
            k.modulated = k.modulated || cr != 255 || cg != 255 || cb != 255 || ca != 255;
          } else if (t) {
            SDL_RenderCopyF(r, t, op.has_src ? &op.src : nullptr, &op.dst);
          }
          break;
        case DrawOp::copy_ex:
          if (t)
            SDL_RenderCopyExF(r, t, op.has_src ? &op.src : nullptr, &op.dst, op.angle,
                              op.has_center ? &op.center : nullptr, static_cast<SDL_RendererFlip>(op.flip));
          break;
        case DrawOp::geometry:
          // A null texture is valid here and draws the vertices in their plain colours. With no
          // indices the vertices are taken in order.
          SDL_RenderGeometry(r, t, &log.vertices[static_cast<std::size_t>(op.v0)], op.vn,
                             op.in ? &log.indices[static_cast<std::size_t>(op.i0)] : nullptr, op.in);
          break;
        case DrawOp::present: break;
      }
      if (by_op) {
        const std::uint64_t n = benchlog::allocations_on_this_thread() - op_a0;
        if (n > 0) op_allocs[op.kind] += n;
        // Details are printed only for copies with more than one allocation, and for the first 40
        // of those, to bound the output; the totals per kind still include the rest.
        if (n > 1 && (op.kind == DrawOp::copy || op.kind == DrawOp::copy_ex) && noted < 40) {
          ++noted;
          int tw = 0, th = 0;
          if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
          std::fprintf(stderr,
                       "allocating %s: tex %d (%dx%d) src %s%dx%d dst %.2f,%.2f %.2fx%.2f angle %.1f flip %d: %llu\n",
                       op.kind == DrawOp::copy ? "copy" : "copy_ex", op.tex, tw, th, op.has_src ? "" : "(all) ",
                       op.src.w, op.src.h, op.dst.x, op.dst.y, op.dst.w, op.dst.h, op.angle, op.flip,
                       static_cast<unsigned long long>(n));
        }
      }
    }
    // Operations after the last present form an unfinished frame: they are drawn but neither
    // presented nor counted.
    if (end < log.ops.size()) SDL_RenderPresent(r);
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = thread_cpu_us();
    const double p1 = process_cpu_us();
    const std::uint64_t allocs = benchlog::allocations_on_this_thread() - a0;
    for (std::int32_t id : dying) {
      if (SDL_Texture* t = texture(id)) SDL_DestroyTexture(t);
      tex[static_cast<std::size_t>(id)] = nullptr;
    }
    dying.clear();
    // The first skip frames are drawn in full, which warms caches and builds the textures, but
    // leave no samples. FRAMES includes them: SKIP 100 with FRAMES 300 gives at most 200 samples.
    if (end < log.ops.size() && frame++ >= skip) {
      costs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      cpu_costs.push_back(c1 - c0);
      process_costs.push_back(p1 - p0);
      if (!textures_change) {
        ++steady_frames;
        steady_allocs += allocs;
        steady_max = std::max(steady_max, allocs);
      }
    }
    // Steps over the present itself.
    at = end + 1;
  }
  for (const auto& [id, k] : costs_of)
    std::fprintf(stderr, "tex %d %dx%d %s blend %d%s: %ld copies, %.2f Mpix a frame, %.1f us a frame\n", id, k.w, k.h,
                 SDL_GetPixelFormatName(k.format), k.blend, k.modulated ? " modulated" : "", k.copies,
                 k.px / 1e6 / static_cast<double>(std::max(1L, frame - skip)),
                 k.us / static_cast<double>(std::max(1L, frame - skip)));
  if (by_op)
    for (int k = 0; k <= DrawOp::present; ++k)
      if (op_allocs[k])
        std::fprintf(stderr, "op kind %d: %llu allocations\n", k, static_cast<unsigned long long>(op_allocs[k]));
  // The peak resident size covers the whole process, including the loaded log and its pixel blobs,
  // and Linux reports it in kilobytes.
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("renderer %s\nframes %zu\nmedian_us %.1f\np99_us %.1f\nmaxrss_kb %ld\n", info.name, costs.size(),
              percentile(costs, 0.5), percentile(costs, 0.99), ru.ru_maxrss);
  std::printf("cpu_median_us %.1f\ncpu_p99_us %.1f\n", percentile(cpu_costs, 0.5), percentile(cpu_costs, 0.99));
  std::printf("process_median_us %.1f\nprocess_p99_us %.1f\n", percentile(process_costs, 0.5),
              percentile(process_costs, 0.99));
  std::printf("steady_frames %llu\nsteady_allocs %llu\nsteady_allocs_max %llu\n",
              static_cast<unsigned long long>(steady_frames), static_cast<unsigned long long>(steady_allocs),
              static_cast<unsigned long long>(steady_max));
  // These counts are taken from the log rather than from the drawing above. They get the frame
  // limit but not SKIP, so their frame number can exceed the number of samples.
  const benchlog::CopyCounts cc = log.count_copies(frames);
  std::printf("log_frames %ld\ncopies %ld\nscaled_copies %ld\naccidental_copies %ld\nturned_copies %ld\n", cc.frames,
              cc.copies, cc.scaled, cc.accidental, cc.turned);
  std::printf("copied_px %.0f\nscaled_px %.0f\naccidental_px %.0f\n", cc.pixels, cc.scaled_pixels,
              cc.accidental_pixels);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  return 0;
}

// Does the least work that puts a frame on screen and returns straight after the present, so the
// life of the process is the measurement.
int first_frame() {
  SDL_Window* window = nullptr;
  SDL_Renderer* r = open_renderer(window);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  return 0;
}

// Draws a single frame and then sleeps in the event wait, so what the process uses afterwards is
// the cost of an open window. Ends at the deadline or on a quit event, whichever comes first.
int idle(double seconds) {
  SDL_Window* window = nullptr;
  SDL_Renderer* r = open_renderer(window);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  // Fractions of a second count: 2.5 becomes 2500 milliseconds.
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
  bool quit = false;
  while (!quit && SDL_GetTicks64() < end) {
    SDL_Event e;
    // Wakes after 16 ms at the latest, about 60 times a second, or sooner when an event arrives.
    // The event is looked at only when the wait returned one, since it is not filled in on a
    // timeout.
    if (SDL_WaitEventTimeout(&e, 16) && e.type == SDL_QUIT) quit = true;
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  return 0;
}

// Fills one window-sized texture up front, so the loop contains nothing but a full copy, a present
// and the wait for the next frame.
int one_pass(long frames) {
  SDL_Window* window = nullptr;
  SDL_Renderer* r = open_renderer(window);
  if (!r) return 1;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  // Using the window's own format spares the copy a pixel conversion, which would otherwise be
  // part of the measured floor.
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return 1;
  // A picture with every pixel different across a row, so nothing repeats.
  SDL_PixelFormat* pf = SDL_AllocFormat(format);
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          SDL_MapRGB(pf, static_cast<Uint8>(x), static_cast<Uint8>(y), static_cast<Uint8>(x + y));
  SDL_FreeFormat(pf);
  // The pitch is in bytes: one Uint32 per pixel gives w * 4, which requires a four-byte window
  // format.
  SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
  // Without blending the copy never has to read the destination pixels.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  for (long i = 0; i < frames; ++i) {
    SDL_Event e;
    // Drains the queue so the window stays responsive; the events themselves are ignored, and the
    // loop runs for the given number of frames.
    while (SDL_PollEvent(&e)) {
    }
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
    // Due times count from the common start rather than from the previous frame, so rounding and
    // late wake-ups do not add up. After the third frame due is 0.05 s; at 0.045 s the delay is
    // about 5 ms. A late frame gets no delay, and the following ones run unpaced until they have
    // caught up.
    const double due = static_cast<double>(i + 1) / 60.0;
    const double at = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    if (due > at) SDL_Delay(static_cast<Uint32>((due - at) * 1000.0));
  }
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  return 0;
}

}  // namespace

// Exit code 0 means the mode ran, 1 that it could not load its log or set up its drawing, and 2
// that the arguments matched no mode.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  int code = 2;
  // Missing numbers become 0, as does text that is not a number, which means no skipped frames and
  // no frame limit.
  if (mode == "replay" && argc > 2)
    code = replay(argv[2], argc > 3 ? std::atol(argv[3]) : 0, argc > 4 ? std::atol(argv[4]) : 0);
  else if (mode == "first-frame")
    code = first_frame();
  else if (mode == "idle" && argc > 2)
    code = idle(std::atof(argv[2]));
  else if (mode == "one-pass" && argc > 2)
    code = one_pass(std::atol(argv[2]));
  else
    std::fprintf(stderr,
                 "usage: kc-bench-floor replay LOG [SKIP [FRAMES]] | first-frame | idle SECONDS | one-pass FRAMES\n");
  // Runs after every mode, so the modes release their own window and renderer and leave the video
  // subsystem to this call.
  SDL_Quit();
  return code;
}
