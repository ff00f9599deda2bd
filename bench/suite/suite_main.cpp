// kc-bench-suite: the performance figures of the game, each beside a floor or
// a peer measured in the same run, printed as one Markdown table.
//
// Process-level rows start the game binary (and the bare SDL floor program)
// as children; in-process rows run the engine here. The rendered ride runs in
// a child, kc-bench-ride (the game's parts without the server's), so that each
// rendering configuration starts SDL afresh. The peer (Debian's `supertux`, the game's nearest
// counterpart packaged there) is started the same way, at its title and in a
// level, on the same display. The program exits with 1 when a row misses its
// goal.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/suite/InProcessBench.h"
#include "bench/suite/Process.h"
#include "bench/suite/ServicesBench.h"
#include "bench/suite/Timing.h"
#include "bench/suite/VerifyBench.h"

namespace fs = std::filesystem;
using benchlog::Env;

namespace {

// Runs the benchmark groups picked on the command line one after another and gathers their results
// as rows of ready-made text, which main prints as the table once the last group is done. A group
// starts programs through benchlog, reads their output or their probe, and compares the game with
// a floor, a peer or a fixed limit. Figures that a later row needs travel in main's `keep` map, so
// the ride group has to run before the session group. The verdict sits in `met`: text beginning
// with "**no**" counts as a missed goal and turns the exit status to 1, while "-" marks a row
// without a goal.
struct Row {
  std::string measure, config, figure, floor, ratio, goal, met;
};

// Takes exactly one double, so the format needs a single floating conversion; counts are cast and
// printed with %.0f, and texts with several numbers are joined from several calls. Output beyond
// 511 characters is cut by snprintf, so long passages are better added as plain strings.
std::string fmt(const char* f, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// A floor of zero or less has no meaningful ratio and gives "n/a" instead of dividing. For example
// 2600 against 2000 gives "1.30x".
std::string ratio(double a, double b) { return b > 0 ? fmt("%.2fx", a / b) : "n/a"; }
// The bold marker is what main looks for when it counts missed goals, so changing this text means
// changing that check too.
std::string yes_no(bool ok) { return ok ? "yes" : "**no**"; }
// Takes kilobytes as the maxrss figures come, with 1024 to the megabyte; the 55 MB limits in this
// file are written 55 * 1024 for the same reason.
std::string mb(double kb) { return fmt("%.1f MB", kb / 1024); }

// "key value" lines of a child's output.
std::map<std::string, std::string> fields(const std::string& out) {
  // The key ends at the first space and the value is the whole rest of the line, further spaces
  // included. Lines without a space are passed over, and a key that comes twice keeps its last
  // value.
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto sp = line.find(' ');
    if (sp != std::string::npos) m[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return m;
}
// A missing key gives an empty string, which renderer_text turns into "unknown".
std::string text(const std::map<std::string, std::string>& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? std::string() : it->second;
}
// A missing key and a value that is no number both read as 0. ride_runs relies on this: a child
// that ended well but printed no "frames" line shows up as 0 frames and is treated as failed.
double num(const std::map<std::string, std::string>& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? 0 : std::atof(it->second.c_str());
}

// Everything the groups need to know about a run: main fills in the paths and lets the options
// change the lengths, and afterwards the groups just read it. An empty `peer` means the peer is
// not run, and `peer_off` tells whether that was asked for or the program was not found.
struct Setup {
  std::string self, game, floor, probe, peer, ride;
  std::string fixed_log;  // today's draw list, unpacked into `work` when first wanted
  // The other ride lengths derive from ride_frames: the runs with vsync off under Xvfb take half
  // (1800) and the game's own window a third (1200). With --quick the 900 frames become 450 and
  // 300. `skip` is the number of first frames left out of the figures.
  long ride_frames = 3600, skip = 120;
  double idle_s = 5, session_s = 40, sim_s = 600;
  int headless_runs = 5;
  bool peer_off = false;  // --no-peer
  // One folder per process, made by main and removed with all its contents at the end; draw logs,
  // traces and the programs' data folders go here.
  fs::path work;
};

// The peer's level: the first of its first world.
const char* peer_level = "levels/world1/welcome_antarctica.stl";

// Needs no X display, so these rows are measured even where Xvfb is not there. It names no
// DISPLAY, which is how peer() tells that a run is off screen.
const Env cpu_env = {{"SDL_VIDEODRIVER", "offscreen"},
                     {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                     {"SDL_RENDER_DRIVER", "software"},
                     {"SDL_AUDIODRIVER", "dummy"}};
const char* cpu_config = "offscreen driver, software renderer, SDL_FRAMEBUFFER_ACCELERATION=0";

// The base the two variants below copy and overwrite; `display` is the one the suite's own Xvfb
// reports, so the programs do not open windows on the user's desktop.
Env xvfb_env(const std::string& display) {
  return {{"SDL_VIDEODRIVER", "x11"},
          {"DISPLAY", display},
          {"SDL_FRAMEBUFFER_ACCELERATION", ""},
          {"SDL_RENDER_DRIVER", ""},
          {"SDL_AUDIODRIVER", "dummy"}};
}
// No renderer named: the game's own choice, which on Xvfb (no GPU for GL) is
// SDL's software renderer; each row names the renderer that presented.
const char* xvfb_config = "Xvfb, no renderer named";

// Under Xvfb with SDL's GL renderer asked for (Mesa's llvmpipe draws).
Env xvfb_gl_env(const std::string& display) {
  Env e = xvfb_env(display);
  e["SDL_RENDER_DRIVER"] = "opengl";
  return e;
}
const char* xvfb_gl_config = "Xvfb, SDL_RENDER_DRIVER=opengl";

// Under Xvfb with SDL's software renderer asked for by its hint.
Env xvfb_software_env(const std::string& display) {
  Env e = xvfb_env(display);
  e["SDL_RENDER_DRIVER"] = "software";
  e["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
  return e;
}
const char* xvfb_software_config = "Xvfb, SDL_RENDER_DRIVER=software, SDL_FRAMEBUFFER_ACCELERATION=0";

// A floor's environment: the SDL renderer the game presented with, named.
Env with_renderer(Env e, const std::string& sdl_renderer) {
  // With no renderer known, because the game presented nothing, the environment stays as it was
  // and the floor runs with the same settings as the game did. `e` is a copy, so the caller's
  // environment is not touched.
  if (!sdl_renderer.empty()) e["SDL_RENDER_DRIVER"] = sdl_renderer;
  return e;
}

// How a row names the renderer a program presented with.
std::string renderer_text(const std::string& sdl_renderer) {
  return sdl_renderer.empty() ? std::string("SDL renderer unknown") : "SDL renderer \"" + sdl_renderer + "\"";
}

// Frames as fast as they can be drawn: no wait for the display's refresh.
Env without_vsync(Env e) {
  e["SDL_RENDER_VSYNC"] = "0";
  return e;
}

// Empties the folder if it is there and makes it anew, so nothing saved by an earlier run carries
// over. Calls with the same name return the same path, so the program that used it has to be
// stopped before the next call.
std::string fresh_dir(const Setup& s, const std::string& name) {
  const fs::path p = s.work / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void say(const std::string& what) { std::fprintf(stderr, "kc-bench-suite: %s\n", what.c_str()); }

// Today's draw list (recorded from the renderer before its copies were made
// exact), unpacked on first use; empty when it cannot be.
const std::string& fixed_log(Setup& s) {
  // The first call decides for the whole process: failure is remembered as well as success, so
  // later calls neither unpack again nor look at `s` again. Being static, the string can be
  // returned by reference.
  static std::string path;
  static bool tried = false;
  if (tried) return path;
  tried = true;
  const std::string xz = benchlog::find_program("xz");
  const std::string out = (s.work / "fixed.draws").string();
  if (xz.empty() || !fs::exists(s.fixed_log)) return path;
  // The path is set just when the shell reports success, so an unpacking that broke off halfway
  // leaves it empty and the partial file is not replayed.
  if (std::system(("'" + xz + "' -dc '" + s.fixed_log + "' > '" + out + "'").c_str()) == 0) path = out;
  return path;
}

// `failed` has to be looked at before the maps: 0 means all rounds ran, -2 that the fixed draw
// list is not there, -1 that a program ended well but reported no frames, and other values are a
// child's exit status. After a failure the maps may lack keys that the callers read with at(),
// which throws.
struct RideFigures {
  std::map<std::string, double> game, floor, fixed;  // medians over the rounds
  std::string renderer;
  int failed = 0;
};

// The game's ride against bare SDL replays of its draw calls (recorded in this
// run) and, with `fixed`, of today's draw list. With `rounds` > 1 the programs
// run in turns and each figure is the median of the rounds, so a moment of
// other work on the machine weighs less.
RideFigures ride_runs(Setup& s, const Env& env, long ride_frames, int rounds, bool fixed) {
  // Works in three steps: one ride that records the draw calls, then the rounds of game, floor
  // and, if asked for, fixed list, and last the medians. The first failure ends the rounds and is
  // handed to the caller in `failed`.
  RideFigures out;
  const std::string frames = std::to_string(ride_frames), skip = std::to_string(s.skip);
  const std::string log = (s.work / "ride.draws").string();
  // This ride exists for its log: its status is checked but its figures are dropped, so the timed
  // rides below are the ones without the log argument.
  benchlog::Child rec = benchlog::start({s.ride, frames, skip, log}, env, "", true);
  out.failed = benchlog::finish(rec, 600).status;
  std::map<std::string, std::vector<double>> game_runs, floor_runs, fixed_runs;
  const std::string fixed_path = fixed ? fixed_log(s) : std::string();
  // Set before the loop, whose condition then lets no round start; a missing list is reported as
  // such even if the recording failed too.
  if (fixed && fixed_path.empty()) out.failed = -2;
  // Files every value of a child's output under its key for the medians and returns the same
  // output as text. The text is needed because a value such as the renderer's name goes through
  // atof here and ends up as 0.
  const auto take = [](const std::string& text, std::map<std::string, std::vector<double>>& into) {
    for (const auto& [k, v] : fields(text)) into[k].push_back(std::atof(v.c_str()));
    return fields(text);
  };
  // Game, floor and fixed list take turns inside a round instead of running in blocks, so a slow
  // spell of the machine hits all three and not just one side of the ratio.
  for (int r = 0; r < rounds && out.failed == 0; ++r) {
    benchlog::Child timed = benchlog::start({s.ride, frames, skip}, env, "", true);
    const benchlog::Exit te = benchlog::finish(timed, 600);
    benchlog::Child fl = benchlog::start({s.floor, "replay", log, skip}, env, "", true);
    const benchlog::Exit fe = benchlog::finish(fl, 600);
    const auto g = take(te.out, game_runs);
    const auto f = take(fe.out, floor_runs);
    out.renderer = text(g, "renderer");
    // When both ended badly the game's status is the one reported. The floor has been run by then
    // in any case.
    out.failed = te.status != 0 ? te.status : fe.status;
    // Exit status 0 is not enough: without frames there is nothing to compare, and a ratio of
    // zeros would look like a result.
    if (out.failed == 0 && (num(g, "frames") == 0 || num(f, "frames") == 0)) out.failed = -1;
    if (!fixed_path.empty() && out.failed == 0) {
      // As many frames as the game drew: the same stretch of the ride.
      benchlog::Child fx = benchlog::start({s.floor, "replay", fixed_path, skip, frames}, env, "", true);
      const benchlog::Exit xe = benchlog::finish(fx, 600);
      // take() is reached just for a clean exit, so output of a failed replay does not enter the
      // medians. The status is kept if there is one, else -1 stands for "no frames".
      if (xe.status != 0 || num(take(xe.out, fixed_runs), "frames") == 0) out.failed = xe.status ? xe.status : -1;
    }
  }
  // The next call records under the same name, so the log of this environment is removed once its
  // replays are done.
  fs::remove(log);
  // Takes its argument by value, so sorting leaves the collected runs alone. With three rounds it
  // picks index 1: 9, 2, 5 sort to 2, 5, 9 and give 5. For an even number it picks the upper of
  // the two middle values.
  const auto median_of = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  // Keys are treated one by one, so the median and the p99 shown side by side may come from
  // different rounds. The `fixed` map stays empty when that replay was not asked for.
  for (auto& [key, v] : game_runs) out.game[key] = median_of(v);
  for (auto& [key, v] : floor_runs) out.floor[key] = median_of(v);
  for (auto& [key, v] : fixed_runs) out.fixed[key] = median_of(v);
  return out;
}

// Gives -2 a text of its own since no program exited with it; -1 and real exit statuses are
// printed as numbers.
std::string ride_failed(const RideFigures& f) {
  return f.failed == -2 ? "failed: today's draw list (bench/data, unpacked with xz) is missing"
                        : "failed (exit " + std::to_string(f.failed) + ")";
}

// The software renderer draws on the frame thread alone: that thread's CPU
// time is the frame's cost, and other work on the machine disturbs it least.
void software_ride(Setup& s, std::vector<Row>& rows, std::map<std::string, double>& keep) {
  // On success it also leaves the memory and allocation figures in `keep`; on failure it returns
  // before that, and allocations() and the rendered ride's memory row then find no keys and add no
  // row.
  say("rendered ride, " + std::string(cpu_config));
  const RideFigures f = ride_runs(s, cpu_env, s.ride_frames, 3, true);
  if (f.failed != 0) {
    rows.push_back({"Ride frame in the bench's tight loop", cpu_config, ride_failed(f), "", "", "<= 1.3x", "**no**"});
    return;
  }
  const std::string cfg = std::string(cpu_config) + " (SDL renderer \"" + f.renderer + "\"; " +
                          fmt("%.0f", f.game.at("frames")) +
                          " frames of autoplay in scene \"1\" at 1280x720; the engine's frame, drawing and present; "
                          "frame thread CPU time, median of 3 runs each)";
  // The keys come out as "cpu_median_us" and "cpu_p99_us", in microseconds, so both programs have
  // to print them under these names. A game at 2400 and a floor at 2000 show as 2.40 ms, 2.00 ms
  // and 1.20x, and meet the limit of 2600.
  for (const char* q : {"median", "p99"}) {
    const std::string key = std::string("cpu_") + q + "_us";
    const double a = f.game.at(key), b = f.floor.at(key);
    rows.push_back({std::string("Ride frame in the bench's tight loop, ") + q, cfg, fmt("%.2f ms", a / 1000),
                    fmt("%.2f ms (bare SDL replay of this run's draw calls)", b / 1000), ratio(a, b), "<= 1.3x",
                    yes_no(a <= 1.3 * b)});
  }
  {
    // Against the fixed list the limit is below 1: the game has to be faster than the replay of
    // those calls, at most 1500 us where the replay takes 2000.
    const double a = f.game.at("cpu_median_us"), b = f.fixed.at("cpu_median_us");
    rows.push_back({"Ride frame in the bench's tight loop against today's draw list, median", cfg,
                    fmt("%.2f ms", a / 1000),
                    fmt("%.2f ms (bare SDL replay of the draw calls recorded before the copies were made exact, "
                        "bench/data)",
                        b / 1000),
                    ratio(a, b), "<= 0.75x", yes_no(a <= 0.75 * b)});
  }
  {
    // The game's draw calls of this run, and today's, as the replays counted them.
    const auto per_frame = [](const std::map<std::string, double>& m, const char* k) {
      // The counts are totals over the whole log, so they are divided by the log's own frame
      // count, not by the number of timed frames. An empty log gives 0 instead of a division by
      // zero.
      return m.at("log_frames") > 0 ? m.at(k) / m.at("log_frames") : 0.0;
    };
    // fmt takes one number at a time, hence the chain. Pixel totals are divided by 1e6 after the
    // division by frames, so 1843200 pixels a frame read as 1.84 Mpix.
    const auto describe = [&](const std::map<std::string, double>& m) {
      return fmt("%.1f accidental", per_frame(m, "accidental_copies")) +
             fmt(" (%.2f Mpix)", per_frame(m, "accidental_px") / 1e6) +
             fmt("; %.1f scaled in all", per_frame(m, "scaled_copies")) +
             fmt(" (%.2f Mpix)", per_frame(m, "scaled_px") / 1e6) + fmt(" of %.1f copies", per_frame(m, "copies")) +
             fmt(" (%.2f Mpix)", per_frame(m, "copied_px") / 1e6) +
             fmt("; %.1f rotated or flipped", per_frame(m, "turned_copies"));
    };
    // These averages are for show, while the verdict tests the raw total. Three accidental copies
    // in 3600 frames print as "0.0 accidental" and still miss the goal.
    const double a = per_frame(f.floor, "accidental_copies"), b = per_frame(f.fixed, "accidental_copies");
    rows.push_back({"Scaled copies a ride frame",
                    std::string(cpu_config) +
                        "; copies whose whole-pixel destination differs from their source take SDL's scaling "
                        "path; accidental: within a pixel of the source's size both ways (meant to be drawn at "
                        "the texture's size); counted in the draw calls of every frame of the ride",
                    describe(f.floor), describe(f.fixed) + " (today's draw list)", ratio(a, b), "0 accidental",
                    yes_no(f.floor.at("accidental_copies") == 0)});
  }
  // Read later by session_memory.
  keep["ride_rss_kb"] = f.game.at("maxrss_kb");
  // From here on the figures are for allocations(), which takes the presence of "steady_frames" as
  // the sign that all of them are there; a key added to one side has to be added to the other.
  keep["steady_frames"] = f.game.at("steady_frames");
  keep["steady_allocs"] = f.game.at("steady_allocs");
  keep["steady_allocs_max"] = f.game.at("steady_allocs_max");
  keep["other_allocs"] = f.game.at("other_allocs");
  keep["frames"] = f.game.at("frames");
  keep["floor_steady_frames"] = f.floor.at("steady_frames");
  keep["floor_steady_allocs"] = f.floor.at("steady_allocs");
  keep["floor_steady_allocs_max"] = f.floor.at("steady_allocs_max");
  keep["fixed_steady_frames"] = f.fixed.at("steady_frames");
  keep["fixed_steady_allocs"] = f.fixed.at("steady_allocs");
}

// Under Xvfb a GL renderer draws on its driver's threads: the whole process's
// CPU time a frame, with vsync off so no frame waits for the display. The
// game and its replay run three times in turns, as off screen: one run of
// each read 0.9x to 1.5x over runs on a busy machine (the X server shares it).
void xvfb_ride(Setup& s, const Env& env, const std::string& config, std::vector<Row>& rows) {
  // Unlike software_ride it compares CPU time of whole processes and asks for no fixed list, so
  // `f.fixed` is empty here and must not be read.
  say("rendered ride, " + config);
  // GL through a software rasteriser is slower: half the ride keeps the run short.
  const RideFigures f = ride_runs(s, without_vsync(env), s.ride_frames / 2, 3, false);
  if (f.failed != 0) {
    rows.push_back({"Ride frame in the bench's tight loop", config, ride_failed(f), "", "", "<= 1.3x", "**no**"});
    return;
  }
  const std::string cfg = config + ", SDL_RENDER_VSYNC=0 (SDL renderer \"" + f.renderer + "\"; " +
                          fmt("%.0f", f.game.at("frames")) +
                          " frames of autoplay in scene \"1\" at 1280x720; CPU time of the whole process, every "
                          "thread (the GL driver's included), not the X server's; median of 3 runs each)";
  // Two families of keys: "process_median_us" is CPU time and carries the ratio and the goal,
  // "median_us" is wall time and is just shown beside it.
  for (const char* q : {"median", "p99"}) {
    const std::string key = std::string("process_") + q + "_us";
    const std::string wall = std::string(q) + "_us";
    const double a = f.game.at(key), b = f.floor.at(key);
    rows.push_back({std::string("Ride frame in the bench's tight loop, ") + q, cfg,
                    fmt("%.2f ms CPU", a / 1000) + fmt(" (%.2f ms wall)", f.game.at(wall) / 1000),
                    fmt("%.2f ms CPU", b / 1000) + fmt(" (%.2f ms wall; bare SDL replay)", f.floor.at(wall) / 1000),
                    ratio(a, b), "<= 1.3x", yes_no(a <= 1.3 * b)});
  }
}

// Process start to the first presented frame, median of five starts. With
// `fresh`, the data folder of that name (in argv) is emptied before each start.
// `renderer`, when given, gets the SDL renderer that presented.
double first_frame_s(const Setup& s, const std::vector<std::string>& argv, const Env& env,
                     const std::string& fresh = {}, std::string* renderer = nullptr) {
  // Starts that showed no frame within the time allowed are left out, so the median may rest on
  // fewer than five; -1 comes back when none did, and callers have to test for it before printing.
  std::vector<double> t;
  for (int i = 0; i < 5; ++i) {
    // Emptied here and not by the caller because every start has to be a first one. The name must
    // be that of the folder whose path is already in `argv`.
    if (!fresh.empty()) fresh_dir(s, fresh);
    benchlog::Child c = benchlog::start(argv, env, s.probe, false);
    const bool shown = benchlog::wait_first_present(c, 20);
    // Read while the child is still there, before stop(). Without a probe the 0 keeps this start
    // out of the list below.
    const std::uint64_t at = c.probe ? c.probe->first_present_ns : 0;
    // Overwritten at every start, so the caller gets what the last one reported.
    if (renderer && c.probe) *renderer = c.probe->sdl_renderer;
    benchlog::stop(c);
    // Both times are in nanoseconds: a difference of 150000000 is stored as 0.15 s.
    if (shown && at) t.push_back(static_cast<double>(at - c.started_ns) / 1e9);
  }
  if (t.empty()) return -1;
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// `cpu` below 0 means that no frame came and that the other figures, apart from the peak memory,
// are not set. A value of 1 is one full core, and a program with several busy threads can go above
// it.
struct Idle {
  double cpu = -1, fps = 0;
  long maxrss_kb = 0;
  std::vector<std::string> gl;  // GL libraries mapped meanwhile
  std::string renderer;         // the SDL renderer that presented
};

// CPU share of one core over `seconds`, once `settle` seconds passed after
// the first frame; then the program is stopped and its peak memory read.
Idle cpu_share(const Setup& s, const std::vector<std::string>& argv, const Env& env, double settle, double seconds) {
  // The child is stopped on both paths, since its peak memory is taken from what stop() returns; a
  // program that presented nothing therefore still has its memory reported.
  Idle out;
  benchlog::Child c = benchlog::start(argv, env, s.probe, false, true);
  if (benchlog::wait_first_present(c, 20)) {
    benchlog::sleep_s(settle);
    const double c0 = benchlog::cpu_seconds(c.pid);
    // The number of presents and the clock are read right after the CPU time, here and at the end,
    // so that the three cover nearly the same span.
    const std::uint64_t p0 = c.probe->presents, t0 = kcprobe::now_ns();
    benchlog::sleep_s(seconds);
    const double c1 = benchlog::cpu_seconds(c.pid);
    const std::uint64_t p1 = c.probe->presents, t1 = kcprobe::now_ns();
    // Divides by the time that really passed, not by `seconds`, because a sleep may last longer
    // than asked. 0.10 s of CPU over 5 s gives 0.02, which the rows print as 2%.
    const double wall = static_cast<double>(t1 - t0) / 1e9;
    out.cpu = (c1 - c0) / wall;
    out.fps = static_cast<double>(p1 - p0) / wall;
    // Asks about the running process by its id, so it has to come before stop().
    out.gl = benchlog::gl_libraries(c.pid);
    out.renderer = c.probe->sdl_renderer;
  }
  out.maxrss_kb = benchlog::stop(c).maxrss_kb;
  return out;
}

// The peer on one display, at its title or in its level: first frame (median
// of five starts), CPU share and peak memory of one longer run.
struct PeerRun {
  // Callers test this text, not the numbers, to know whether the figures may be used.
  std::string missing;  // why it did not run; empty when it did
  double first_s = -1;
  Idle run;
};

// What tells one peer measurement from another. The defaulted comparison gives std::map its order,
// member by member. A setting that changes how the peer runs but is not part of the key would be
// served the figures of an earlier run.
struct PeerKey {
  std::string display, renderer;
  bool level;
  auto operator<=>(const PeerKey&) const = default;
};

// The peer drawn as the game draws: its SDL renderer (`--renderer sdl`) on
// the SDL renderer the game presented with, with the same environment (the
// game asks SDL's software renderer for the window's own framebuffer itself;
// the peer gets that as a hint).
Env peer_env(const Setup& s, const Env& env, const std::string& renderer, const fs::path& home) {
  (void)s;
  // Home and XDG folders all lie in a folder of the suite's own, so the user's saved settings do
  // not shape the result and the peer's files do not land in the user's home.
  Env e = env;
  e["HOME"] = home.string();
  e["XDG_DATA_HOME"] = (home / "data").string();
  e["XDG_CONFIG_HOME"] = (home / "config").string();
  // An empty name falls back to the software renderer, so the line after it can rely on a name
  // being there.
  e["SDL_RENDER_DRIVER"] = renderer.empty() ? "software" : renderer;
  if (e["SDL_RENDER_DRIVER"] == "software") e["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
  return e;
}

std::vector<std::string> peer_argv(const Setup& s, const fs::path& home, bool level) {
  // The level's file goes last, after the options; without it the peer stays at its title. The
  // user folder is given here as well as by the environment in peer_env.
  std::vector<std::string> argv = {s.peer,       "--userdir", (home / "user").string(), "-w", "-g", "1280x720",
                                   "--renderer", "sdl"};
  if (level) argv.push_back((fs::path("/usr/share/games/supertux2") / peer_level).string());
  return argv;
}

std::string peer_missing(const Setup& s) {
  return s.peer_off ? "peer not run (--no-peer)" : "peer not run: supertux2 is not installed (Debian package supertux)";
}

const PeerRun& peer(const Setup& s, const Env& env, bool level, const std::string& renderer) {
  // Each combination is measured once and kept until the program ends, since start-up, idle,
  // riding and session rows ask for the same peer. Callers may hold two results at a time, as
  // session_memory does: std::map does not move its entries when others are added.
  static std::map<PeerKey, PeerRun> done;
  const auto display = env.find("DISPLAY");
  const PeerKey key{display == env.end() ? std::string("off screen") : display->second, renderer, level};
  if (auto it = done.find(key); it != done.end()) return it->second;
  // The entry is made before the measuring, so a peer that is absent or shows no frame is
  // remembered too and not tried again for the next row.
  PeerRun& p = done[key];
  if (s.peer.empty()) {
    p.missing = peer_missing(s);
    return p;
  }
  say(std::string("peer ") + (level ? "in a level" : "at its title") + ", " + key.display + ", SDL renderer " +
      renderer);
  const fs::path home = fresh_dir(s, "peer-home");
  const Env e = peer_env(s, env, renderer, home);
  const std::vector<std::string> argv = peer_argv(s, home, level);
  p.first_s = first_frame_s(s, argv, e);
  if (p.first_s < 0) {
    p.missing = "peer presented no frame here";
    return p;
  }
  // Six seconds to settle and then idle_s measured. The text of session_memory names this length
  // as 6 + idle_s, so the two have to be changed together.
  p.run = cpu_share(s, argv, e, 6.0, s.idle_s);
  if (p.run.cpu < 0) p.missing = "peer presented no frame here";
  return p;
}

// How the peer drew: the SDL renderer its probe read at its first present.
std::string peer_drawn(const PeerRun& p) { return "supertux2 --renderer sdl, " + renderer_text(p.run.renderer); }

// Callers build `what` beforehand, even from the -1 of a run that did not happen; it is dropped
// here in favour of the reason.
std::string peer_figure(const PeerRun& p, const std::string& what) {
  return p.missing.empty() ? what + " (" + peer_drawn(p) + ")" : p.missing;
}

// Frames of a program in its own window, as the present probe saw them: from
// one present to the next, frames `skip` + 1 to `skip` + `frames`.
struct WindowFrames {
  // As in PeerRun, this text decides whether the numbers count. CPU figures are in microseconds a
  // frame; the allocation figures are totals over the measured frames, apart from allocs_max, the
  // largest of a single frame.
  std::string missing;  // why there are none; empty when there are
  std::string renderer;
  double cpu_median = 0, cpu_p99 = 0, process_median = 0, process_p99 = 0;
  double frames = 0, allocs = 0, allocs_max = 0, allocating = 0;
  double present_allocs = 0;  // of `allocs`, those made inside the present
  double start_allocs = 0;    // in the `skip` frames before
};

WindowFrames window_frames(const Setup& s, const std::vector<std::string>& argv, const Env& env, long skip,
                           long frames) {
  WindowFrames out;
  // The probe has room for a fixed number of frames, so the wish is cut to that and the loop below
  // cannot read past its array.
  const long want = std::min<long>(skip + frames, static_cast<long>(kcprobe::ProbeData::max_frames));
  benchlog::Child c = benchlog::start(argv, env, s.probe, false);
  if (!benchlog::wait_first_present(c, 20)) {
    out.missing = "no frame presented";
    benchlog::stop(c);
    return out;
  }
  // Paced at the display's rate: allow twice the time at 60 frames a second.
  const double deadline = static_cast<double>(want) / 30.0 + 20;
  double waited = 0;
  // One present more than frames wanted, because a frame is the stretch between two presents. The
  // counter is written by the other process while this one polls it, hence the atomic read.
  while (std::atomic_ref<std::uint64_t>(c.probe->presents).load() < static_cast<std::uint64_t>(want + 1) &&
         waited < deadline && ::kill(c.pid, 0) == 0) {
    benchlog::sleep_s(0.05);
    waited += 0.05;
  }
  // n presents enclose n - 1 frames.
  const long got = static_cast<long>(std::atomic_ref<std::uint64_t>(c.probe->presents).load()) - 1;
  std::vector<double> cpu, process;
  // Frames that came in after the wanted ones, before the poll noticed, are ignored, so the runs
  // of a series cover the same stretch.
  for (long i = 0; i < std::min(got, want); ++i) {
    const kcprobe::FrameSample& f = c.probe->frames[i];
    // The first frames add just their allocations, shown apart in the table; they enter neither
    // the times nor the per-frame counts.
    if (i < skip) {
      out.start_allocs += f.allocs;
      continue;
    }
    cpu.push_back(f.thread_cpu_us);
    process.push_back(f.process_cpu_us);
    out.allocs += f.allocs;
    out.present_allocs += f.present_allocs;
    out.allocs_max = std::max(out.allocs_max, static_cast<double>(f.allocs));
    if (f.allocs > 0) ++out.allocating;
  }
  out.renderer = c.probe->sdl_renderer;
  benchlog::stop(c);
  // A run that fell short is rejected as a whole instead of giving figures over fewer frames. For
  // 1320 wanted frames the message compares with 1321 presents.
  if (got < want) {
    out.missing = "presented " + std::to_string(std::max(0L, got + 1)) + " frames of " + std::to_string(want + 1);
    return out;
  }
  out.frames = static_cast<double>(cpu.size());
  out.cpu_median = benchlog::percentile(cpu, 0.5);
  out.cpu_p99 = benchlog::percentile(cpu, 0.99);
  out.process_median = benchlog::percentile(process, 0.5);
  out.process_p99 = benchlog::percentile(process, 0.99);
  return out;
}

// The median of each figure over runs (the allocation counts add up).
WindowFrames median_frames(const std::vector<WindowFrames>& runs) {
  // One failed run makes the result that run, reason included, so a median is not taken over fewer
  // rounds than the row claims. No runs at all give zeros with no reason set, so the caller
  // handles an absent peer itself.
  WindowFrames out;
  if (runs.empty()) return out;
  for (const WindowFrames& r : runs)
    if (!r.missing.empty()) return r;
  // The figure is chosen by a pointer to member, so one function serves all four. The list cannot
  // be empty here because of the return above.
  const auto med = [&runs](double WindowFrames::*m) {
    std::vector<double> v;
    for (const WindowFrames& r : runs) v.push_back(r.*m);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  out.renderer = runs.front().renderer;
  out.cpu_median = med(&WindowFrames::cpu_median);
  out.cpu_p99 = med(&WindowFrames::cpu_p99);
  out.process_median = med(&WindowFrames::process_median);
  out.process_p99 = med(&WindowFrames::process_p99);
  // Totals and frame counts grow together, so allocs / frames is still the mean: three runs of
  // 1200 frames give 3600 frames and the sum of their allocations. The largest frame is the
  // largest of all runs, not a median.
  for (const WindowFrames& r : runs) {
    out.frames += r.frames;
    out.allocs += r.allocs;
    out.present_allocs += r.present_allocs;
    out.allocs_max = std::max(out.allocs_max, r.allocs_max);
    out.allocating += r.allocating;
    out.start_allocs += r.start_allocs;
  }
  return out;
}

struct WindowRide {
  WindowFrames game, floor, peer;
  long skip = 0, frames = 0, floor_frames = 0;
  int rounds = 0;
};

// The game's own window riding (its process, loop, present and X11
// connection), a bare SDL window drawing every pixel once a frame, and the
// peer in its level, all on the same display with the same renderer, in turns.
WindowRide window_ride(const Setup& s, const Env& env, int rounds) {
  WindowRide w;
  w.skip = s.skip;
  // With the standard 3600 frames the game is measured over 1200, and the floor and the peer over
  // 600.
  w.frames = s.ride_frames / 3;
  w.floor_frames = w.frames / 2;
  w.rounds = rounds;
  std::vector<WindowFrames> game, floor, peer_runs;
  for (int r = 0; r < rounds; ++r) {
    // The folder is emptied while the arguments are built, thus before the game starts, and the
    // fixed seed makes the rounds ride the same street.
    game.push_back(window_frames(
        s, {s.game, "--data-dir", fresh_dir(s, "window-ride"), "--scene", "1", "--seed", "1", "--autoplay"}, env,
        w.skip, w.frames));
    // The game goes first in a round because the floor and the peer are then told to use the
    // renderer it turned out to present with.
    const std::string renderer = game.back().renderer;
    // The floor ends by itself, so it is asked for spare frames: with 600 measured and 30 skipped,
    // 631 presents are needed, and 660 frames leave 29 over.
    floor.push_back(window_frames(s, {s.floor, "one-pass", std::to_string(w.floor_frames + 60)},
                                  with_renderer(env, renderer), 30, w.floor_frames));
    if (!s.peer.empty()) {
      const fs::path home = fresh_dir(s, "peer-home");
      // The peer skips as many frames as the game but is measured over the floor's shorter length,
      // frames 121 to 720 with the standard settings.
      peer_runs.push_back(
          window_frames(s, peer_argv(s, home, true), peer_env(s, env, renderer, home), w.skip, w.floor_frames));
    }
  }
  w.game = median_frames(game);
  w.floor = median_frames(floor);
  if (s.peer.empty())
    w.peer.missing = peer_missing(s);
  else
    w.peer = median_frames(peer_runs);
  return w;
}

// The rows of the game's window: its software frame against the one-pass
// frame and the peer's (the goals), or on GL the whole process's CPU.
void window_rows(const Setup& s, const Env& env, const std::string& config, bool software, std::vector<Row>& rows,
                 std::map<std::string, double>& keep) {
  say("ride in the game's window, " + config);
  const WindowRide w = window_ride(s, env, 3);
  // On GL the row carries no goal, so there a failure is shown without counting as missed.
  const std::string goal = software ? "<= 2x one-pass, <= 0.6x peer" : "-";
  // Game and floor are both needed for the row. Leaving here puts nothing into `keep`, and
  // window_allocations then adds no row for this configuration.
  if (!w.game.missing.empty() || !w.floor.missing.empty()) {
    rows.push_back({"Ride frame in the game's window", config,
                    "failed: " + (w.game.missing.empty() ? "one-pass floor " + w.floor.missing : w.game.missing), "",
                    "", goal, software ? "**no**" : "-"});
    return;
  }
  // An absent peer does not stop the row, but the software goal names the peer and so cannot be
  // met without it.
  const bool peer_ok = w.peer.missing.empty();
  const std::string how =
      software ? "the presenting thread's CPU time from one present to the next (SDL's software renderer draws there)"
               : "CPU time of the whole process, every thread (the GL driver's included), from one present to the "
                 "next";
  const std::string cfg =
      config + " for the game, the floor and the peer (game: " + renderer_text(w.game.renderer) +
      "; floor: " + renderer_text(w.floor.renderer) +
      "; peer: " + (peer_ok ? "supertux2 --renderer sdl, " + renderer_text(w.peer.renderer) : w.peer.missing) +
      "). The game's own window: kovan-cycling --scene 1 --seed 1 --autoplay, its 60 Hz loop, its present, its X11 "
      "connection; frames " +
      std::to_string(w.skip + 1) + "-" + std::to_string(w.skip + w.frames) + "; " + how +
      ", read by the preloaded present probe; median of " + std::to_string(w.rounds) + " runs in turns with the floor" +
      " and the peer (" + std::to_string(w.floor_frames) +
      " frames each; the peer standing in its first level, no input)";
  for (const char* q : {"median", "p99"}) {
    const bool med = std::string(q) == "median";
    // Picks the figure by configuration and quantile: thread time where the drawing happens on the
    // presenting thread, process time where a GL driver has threads of its own.
    const auto pick = [&](const WindowFrames& f) {
      return software ? (med ? f.cpu_median : f.cpu_p99) : (med ? f.process_median : f.process_p99);
    };
    const double a = pick(w.game), b = pick(w.floor), p = peer_ok ? pick(w.peer) : 0;
    // Both limits have to hold. A game at 3.0 ms passes with a floor of 2.0 (limit 4.0) and a peer
    // of 6.0 (limit 3.6), and fails if the peer takes 4.0 (limit 2.4). The verdict is shown for
    // the software median alone; the p99 row is information.
    const bool ok = a <= 2 * b && peer_ok && a <= 0.6 * p;
    rows.push_back({std::string("Ride frame in the game's window, ") + q, cfg, fmt("%.2f ms", a / 1000),
                    fmt("%.2f ms (bare SDL window copying one opaque picture in the window's pixel order over every "
                        "pixel once, and presenting); ",
                        b / 1000) +
                        (peer_ok ? fmt("peer %.2f ms", p / 1000) : w.peer.missing),
                    ratio(a, b) + " one-pass" + (peer_ok ? fmt(" (%.2fx peer)", a / p) : std::string()),
                    med ? goal : "-", med && software ? yes_no(ok) : "-"});
  }
  // main passes the same two prefixes to window_allocations, so they have to match.
  const std::string prefix = software ? "window_software_" : "window_gl_";
  keep[prefix + "frames"] = w.game.frames;
  keep[prefix + "allocs"] = w.game.allocs;
  keep[prefix + "present_allocs"] = w.game.present_allocs;
  keep[prefix + "allocs_max"] = w.game.allocs_max;
  keep[prefix + "allocating"] = w.game.allocating;
  keep[prefix + "start_allocs"] = w.game.start_allocs;
  // -1 says that there is no peer figure, as 0 would be a real result. The lower bound of 1 keeps
  // the division defined.
  keep[prefix + "peer_allocs"] = peer_ok ? w.peer.allocs / std::max(1.0, w.peer.frames) : -1;
}

// Heap allocations in every frame of the ride in the game's window.
void window_allocations(const std::string& config, const std::string& prefix, bool goal, std::vector<Row>& rows,
                        const std::map<std::string, double>& keep) {
  // No frames stored means that window_rows did not run or failed, and it has reported the failure
  // itself.
  if (!keep.count(prefix + "frames")) return;
  const double n = keep.at(prefix + "frames"), a = keep.at(prefix + "allocs");
  const double peer = keep.at(prefix + "peer_allocs");
  // The verdict looks at the total, not at the printed mean: one allocation in 3600 frames reads
  // as "0.00 a frame" and still misses the goal.
  rows.push_back({"Heap allocations a ride frame in the game's window",
                  config +
                      "; malloc, calloc, realloc and aligned allocations on the presenting thread, counted by "
                      "the preloaded present probe from one present to the next" +
                      fmt(" in every one of %.0f frames of the runs above", n) +
                      " (objects made and removed, routines started and texts changed included; the scene's first " +
                      "frames not counted:" + fmt(" %.0f allocations there)", keep.at(prefix + "start_allocs")),
                  fmt("%.2f a frame", n > 0 ? a / n : 0) + fmt(" (max %.0f;", keep.at(prefix + "allocs_max")) +
                      fmt(" %.0f frames allocating;", keep.at(prefix + "allocating")) +
                      fmt(" %.2f a frame inside SDL's present)", n > 0 ? keep.at(prefix + "present_allocs") / n : 0),
                  peer >= 0 ? fmt("peer %.2f a frame (its level, counted the same way)", peer) : "peer not run", "-",
                  goal ? "0 in every frame" : "-", goal ? yes_no(a == 0) : "-"});
}

// With `goals` false the rows only show their figures: under Xvfb the game
// draws with SDL's software renderer unless told otherwise, and the goals are
// for what it does.
void startup(const Setup& s, const Env& env, const std::string& config, bool goals, std::vector<Row>& rows) {
  say("start-up, " + config);
  struct Case {
    const char* measure;
    std::vector<std::string> extra;
    bool level;
    double goal;
  };
  // `extra` is added to the game's arguments, `level` picks the matching peer run (title or first
  // level), and `goal` is in seconds.
  const std::vector<Case> cases = {
      {"Start-up to first presented frame (loading screen)", {}, false, 0.2},
      {"Start-up to first ride frame (--scene 1)", {"--scene", "1"}, true, 0.12},
  };
  // Below 0 means not measured yet. The floor is run after the first case in which the game
  // presented, since its renderer is known from then on, and is reused for the second.
  double f = -1;
  std::string floor_renderer;
  for (const Case& c : cases) {
    std::vector<std::string> argv = {s.game, "--data-dir", fresh_dir(s, "startup")};
    argv.insert(argv.end(), c.extra.begin(), c.extra.end());
    // Every start a first one: no window.json nor settings from the start before.
    std::string renderer;
    // "startup" is the folder named in argv above; first_frame_s empties it again before each of
    // its starts.
    const double g = first_frame_s(s, argv, env, "startup", &renderer);
    // The floor: a bare SDL window presenting with the renderer the game did.
    if (f < 0 && g >= 0) {
      f = first_frame_s(s, {s.floor, "first-frame"}, with_renderer(env, renderer), {}, &floor_renderer);
    }
    const std::string goal = goals ? fmt("<= %.2f s", c.goal) : "-";
    // Without the game's time or the floor's there is no ratio to show; the next case is still
    // tried, and tries the floor again if it has no time yet.
    if (g < 0 || f < 0) {
      rows.push_back({c.measure, config, "no frame presented", "", "", goal, goals ? "**no**" : "-"});
      continue;
    }
    const PeerRun& p = peer(s, env, c.level, renderer);
    const std::string peer_text =
        peer_figure(p, fmt(c.level ? "peer %.3f s (into its first level)" : "peer %.3f s (to its title)", p.first_s));
    // A floor above the goal is said: then no game can meet it here.
    const std::string over = goals && f > c.goal ? ", itself above the goal" : "";
    rows.push_back({c.measure,
                    config + " (" + renderer_text(renderer) + "; median of 5 starts, each with a fresh data folder)",
                    fmt("%.3f s", g),
                    fmt("%.3f s (bare SDL window, one cleared frame, ", f) + renderer_text(floor_renderer) + over +
                        "); " + peer_text,
                    ratio(g, f) + (p.missing.empty() ? fmt(" (%.2fx peer)", g / p.first_s) : std::string()), goal,
                    goals ? yes_no(g <= c.goal) : "-"});
  }
}

void idle(const Setup& s, const Env& env, const std::string& config, std::vector<Row>& rows) {
  say("idle menus, " + config);
  const std::string pause = (s.work / "pause.json").string();
  {
    // The block closes the file, and so writes it out, before the game is started with it. The
    // "back" event at frame 90 is what brings up the pause panel.
    std::ofstream f(pause);
    f << R"({"seed": 1, "scene": "1", "settings": {}, "events": [{"frame": 90, "kind": "back"}], "end_frame": 91})";
  }
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    double settle;
  };
  const std::vector<Case> cases = {
      {"Idle CPU, home screen", {s.game, "--data-dir", fresh_dir(s, "idle-home")}, 6.0},
      {"Idle CPU, pause panel", {s.game, "--data-dir", fresh_dir(s, "idle-pause"), "--replay", pause}, 4.0},
  };
  // Measured once, for the first menu that gave a figure, and shared by both rows. The floor is
  // told to wait idle_s + 10 seconds, so it outlasts the 1 s of settling and the idle_s of
  // measuring: 15 s against 6.
  Idle fl;
  for (const Case& c : cases) {
    const Idle g = cpu_share(s, c.argv, env, c.settle, s.idle_s);
    if (g.cpu < 0) {
      rows.push_back({c.name, config, "no frame presented", "", "", "<= 5% of a core", "**no**"});
      continue;
    }
    // Both menus are compared with the peer at its title, so the second row gets the stored result
    // if the renderer is the same.
    const PeerRun& p = peer(s, env, false, g.renderer);
    // The floor waits with the renderer the game presented with.
    if (fl.cpu < 0)
      fl = cpu_share(s, {s.floor, "idle", fmt("%.0f", s.idle_s + 10)}, with_renderer(env, g.renderer), 1.0, s.idle_s);
    // The limit of 0.05 is a share of one core, all threads added up: over 5 s the game may use
    // 0.25 s of CPU.
    rows.push_back(
        {c.name,
         config + " (" + renderer_text(g.renderer) + ")" +
             fmt(", 60 Hz loop; %.1f frames presented a second; all threads", g.fps),
         fmt("%.1f%% of a core", g.cpu * 100),
         fmt("%.2f%% (bare SDL window waiting for events); ", fl.cpu * 100) +
             peer_figure(p, fmt("peer at its title %.0f%%", p.run.cpu * 100)),
         ratio(g.cpu, fl.cpu) + (p.missing.empty() ? fmt(" (%.3fx peer)", g.cpu / p.run.cpu) : std::string()), "<= 5%",
         yes_no(g.cpu <= 0.05)});
  }
}

// The ride in the game's own window loop (60 Hz, vsync as it asks) against the peer in its level.
void ride_cpu(const Setup& s, const Env& env, const std::string& config, std::vector<Row>& rows) {
  // Gives figures without a goal, so a failure here does not change the exit status.
  say("riding CPU, " + config);
  // A given seed: a window would ride a new street each launch.
  const Idle g =
      cpu_share(s, {s.game, "--data-dir", fresh_dir(s, "ride-cpu"), "--scene", "1", "--seed", "1", "--autoplay"}, env,
                2.0, s.idle_s);
  if (g.cpu < 0) {
    rows.push_back({"CPU while riding", config, "no frame presented", "", "", "-", "-"});
    return;
  }
  const PeerRun& p = peer(s, env, true, g.renderer);
  rows.push_back(
      {"CPU while riding",
       config + " (" + renderer_text(g.renderer) + ")" +
           fmt(", the game's window loop; %.0f frames presented a second; all threads", g.fps),
       fmt("%.0f%% of a core", g.cpu * 100),
       peer_figure(p, fmt("peer in its level %.0f%%", p.run.cpu * 100) + fmt(" (%.0f frames a second)", p.run.fps)),
       p.missing.empty() ? fmt("%.2fx peer", g.cpu / p.run.cpu) : "-", "-", "-"});
}

void headless_ride(const Setup& s, std::vector<Row>& rows) {
  say("headless ride");
  const std::string cfg = fmt("kovan-cycling --headless --autoplay --scene 1 --seconds %.0f", s.sim_s) +
                          fmt(" (no rendering; the whole process from its start, median of %.0f runs)",
                              static_cast<double>(s.headless_runs));
  std::vector<double> walls;
  long maxrss = 0;
  for (int i = 0; i < s.headless_runs; ++i) {
    benchlog::Child c = benchlog::start({s.game, "--headless", "--autoplay", "--scene", "1", "--seconds",
                                         fmt("%.0f", s.sim_s), "--data-dir", fresh_dir(s, "headless")},
                                        cpu_env, "", true, true);
    const benchlog::Exit e = benchlog::finish(c, 600);
    // One failed run gives up the group: a median over the rest would not be the number of runs
    // the row names.
    if (e.status != 0) {
      rows.push_back({"Headless ride simulation", cfg, "failed (exit " + std::to_string(e.status) + ")", "", "",
                      ">= 15000x", "**no**"});
      return;
    }
    walls.push_back(e.wall_s);
    maxrss = std::max(maxrss, e.maxrss_kb);
  }
  // After sorting, the first and the last are the range shown beside the median.
  std::sort(walls.begin(), walls.end());
  const double wall = walls[walls.size() / 2];
  const double speed = s.sim_s / wall;
  // The goal turned into seconds, which is what the verdict compares: 600 s of game time at 15000x
  // may take 0.04 s.
  const double goal_s = s.sim_s / 15000;
  rows.push_back({"Headless ride simulation", cfg,
                  fmt("%.0fx real time", speed) + fmt(" (%.3f s wall;", wall) + fmt(" %.3f-", walls.front()) +
                      fmt("%.3f s over the runs)", walls.back()),
                  "real time (1x)", fmt("%.0fx", speed), fmt(">= 15000x (<= %.2f s)", goal_s), yes_no(wall <= goal_s)});
  // Takes the largest peak of the runs, not their median, against 55 * 1024 = 56320 kB.
  rows.push_back({"Peak resident memory, headless ride", cfg, mb(static_cast<double>(maxrss)),
                  "peer not run: it has no headless mode", "-", "<= 55 MB", yes_no(maxrss <= 55 * 1024)});
}

void session_memory(const Setup& s, const benchlog::Xvfb& xvfb, std::vector<Row>& rows,
                    const std::map<std::string, double>& keep) {
  struct Case {
    Env env;
    std::string config;
    bool software;  // the goal is the plain figure; else a share of the peer's
  };
  // The off-screen case needs no display, so this group has a row even when Xvfb is absent.
  std::vector<Case> cases = {{cpu_env, cpu_config, true}};
  if (xvfb.ok()) {
    // No renderer named (software here, which the row checks), then GL.
    cases.push_back({xvfb_env(xvfb.display()), xvfb_config, true});
    cases.push_back({xvfb_gl_env(xvfb.display()), xvfb_gl_config, false});
  }
  for (const Case& c : cases) {
    say("whole session, " + c.config);
    // No scene is named, so the game goes through its start-up and menus to the ride by itself;
    // the peak then covers the screens too, not just the ride.
    benchlog::Child g = benchlog::start({s.game, "--autoplay", "--seed", "1", "--data-dir", fresh_dir(s, "session")},
                                        c.env, s.probe, false, true);
    benchlog::sleep_s(s.session_s);
    // Both the mapped libraries and the probe's renderer are read while the game still runs;
    // stop() then ends it and gives the peak.
    const std::vector<std::string> gl = benchlog::gl_libraries(g.pid);
    const std::string renderer = g.probe ? g.probe->sdl_renderer : "";
    const double kb = static_cast<double>(benchlog::stop(g).maxrss_kb);
    // The floor: a bare SDL window with the same renderer, one frame presented.
    benchlog::Child fc = benchlog::start({s.floor, "first-frame"}, with_renderer(c.env, renderer), "", false, true);
    // The floor leaves by itself after its frame, so it is waited for with finish() instead of
    // being stopped.
    const double floor_kb = static_cast<double>(benchlog::finish(fc, 30).maxrss_kb);
    // Two references into peer()'s store. The runs are made here if no earlier group asked for the
    // same display and renderer.
    const PeerRun& title = peer(s, c.env, false, renderer);
    const PeerRun& level = peer(s, c.env, true, renderer);
    const bool peer_ok = title.missing.empty() && level.missing.empty();
    // The game's session spans menus and ride, so it is set against the larger of the peer's two
    // peaks.
    const double peer_kb = static_cast<double>(std::max(title.run.maxrss_kb, level.run.maxrss_kb));
    std::string gl_text = gl.empty() ? "no GL library mapped" : "GL libraries mapped:";
    for (const std::string& l : gl) gl_text += " " + l;
    const std::string cfg =
        c.config + " (" + renderer_text(renderer) + ")" +
        fmt(", windowed, autoplay from start-up for %.0f s (loading, home, help, ride)", s.session_s);
    const std::string peer_text =
        peer_ok ? "peer " + mb(peer_kb) + fmt(" (the larger of %.0f s at its title and in its level; ", 6 + s.idle_s) +
                      peer_drawn(level) + ")"
                : (title.missing.empty() ? level.missing : title.missing);
    const std::string floor_text = mb(floor_kb) + " (bare SDL window and renderer); " + peer_text;
    const std::string r = ratio(kb, floor_kb) + (peer_ok ? fmt(" (%.2fx peer)", kb / peer_kb) : std::string());
    if (c.software) {
      // Three conditions at once: a small peak does not count if a GL library was mapped or
      // another renderer presented.
      const bool ok = kb <= 55 * 1024 && gl.empty() && renderer == "software";
      rows.push_back({"Peak resident memory, whole session", cfg, mb(kb) + "; " + gl_text, floor_text, r,
                      "<= 55 MB, SDL's software renderer, no GL driver", yes_no(ok)});
    } else {
      rows.push_back({"Peak resident memory, whole session", cfg, mb(kb) + "; " + gl_text, floor_text, r,
                      "<= 0.7x peer", peer_ok ? yes_no(kb <= 0.7 * peer_kb) : "**no** (no peer figure)"});
    }
  }
  // The figure comes from software_ride, so this row appears just when the ride group was wanted
  // and succeeded earlier in the same run.
  if (keep.count("ride_rss_kb")) {
    benchlog::Child fc = benchlog::start({s.floor, "first-frame"}, cpu_env, "", false, true);
    const double floor_kb = static_cast<double>(benchlog::finish(fc, 30).maxrss_kb);
    const double rkb = keep.at("ride_rss_kb");
    rows.push_back({"Peak resident memory, rendered ride",
                    std::string(cpu_config) + " (the suite's ride child, scene \"1\" only)", mb(rkb),
                    mb(floor_kb) + " (bare SDL window and renderer)", ratio(rkb, floor_kb), "<= 55 MB",
                    yes_no(rkb <= 55 * 1024)});
  }
}

void allocations(std::vector<Row>& rows, const std::map<std::string, double>& keep) {
  // Needs the figures of software_ride; after its failure there is nothing to add.
  if (!keep.count("steady_frames")) return;
  const double n = keep.at("steady_frames");
  const double mean = n > 0 ? keep.at("steady_allocs") / n : 0;
  // The three programs have steady frames of their own number, so each mean is divided by its own
  // count, with 0 where there are none.
  const double fn = keep.at("floor_steady_frames"), xn = keep.at("fixed_steady_frames");
  const double floor_mean = fn > 0 ? keep.at("floor_steady_allocs") / fn : 0;
  const double fixed_mean = xn > 0 ? keep.at("fixed_steady_allocs") / xn : 0;
  rows.push_back(
      {"Heap allocations per steady ride frame",
       std::string(cpu_config) +
           "; malloc, calloc, realloc and aligned allocations on the frame thread (SDL's and the C++ "
           "library's included; free not counted)" +
           fmt(", %.0f steady frames", n) +
           fmt(" of %.0f (others made or removed objects, started a routine or changed a text:", keep.at("frames")) +
           fmt(" %.0f allocations there)", keep.at("other_allocs")),
       fmt("%.2f a frame", mean) + fmt(" (max %.0f)", keep.at("steady_allocs_max")),
       fmt("%.2f a frame", floor_mean) +
           fmt(" (max %.0f; bare SDL replay of this run's draw calls,", keep.at("floor_steady_allocs_max")) +
           fmt(" frames making no texture); today's draw list %.2f a frame", fixed_mean),
       floor_mean > 0 ? ratio(mean, floor_mean) : (mean == 0 ? "-" : "n/a"), "0",
       yes_no(keep.at("steady_allocs") == 0)});
}

// Two measurements: the cost of a write, timed in this process, and the system calls made by a
// separate child during such writes, counted with strace or, without it, judged by context
// switches.
void settings_store(const Setup& s, std::vector<Row>& rows) {
  say("settings store");
  const benchlog::StoreFigures f = benchlog::store_write();
  // The goal "no disk wait" is tested as less than 10000 ns, that is 10 microseconds.
  rows.push_back({"Settings write (existing key)", "in process, frame thread", fmt("%.1f ns", f.write_ns),
                  fmt("%.1f ns (locked std::map assignment)", f.floor_ns), ratio(f.write_ns, f.floor_ns),
                  "no disk wait", yes_no(f.write_ns < 10000)});
  const std::string strace = benchlog::find_program("strace");
  const std::string trace = (s.work / "store.strace").string();
  // The suite starts itself again; main sees this argument first and runs nothing but the child's
  // part.
  std::vector<std::string> argv = {s.self, "--store-syscalls"};
  // Goes in front, so that strace becomes the program started and the suite its argument. -f
  // follows the writer thread too, and -o sends the trace to the file read below.
  if (!strace.empty()) argv.insert(argv.begin(), {strace, "-f", "-qq", "-o", trace});
  benchlog::Child c = benchlog::start(argv, {}, "", true);
  const benchlog::Exit e = benchlog::finish(c, 120);
  const auto m = fields(e.out);
  std::string figure, how;
  bool ok = false;
  if (!strace.empty()) {
    // The frame thread is the traced process itself: count its lines between the markers.
    std::ifstream in(trace);
    std::string line, main_pid;
    // -1 means that the begin marker has not been seen, and it stays so if the trace is empty;
    // this keeps "no trace" apart from a true count of 0.
    long count = -1;
    while (std::getline(in, line)) {
      // With -f and -o each line starts with the id of the thread that made the call.
      const std::string pid = line.substr(0, line.find(' '));
      // The marker is written by the frame thread, so its line also tells which id to count. The
      // marker's own call is not counted.
      if (line.find("\"kc-bench-begin\"") != std::string::npos) {
        main_pid = pid;
        count = 0;
        continue;
      }
      if (line.find("\"kc-bench-end\"") != std::string::npos && pid == main_pid) break;
      // A call that another thread interrupts takes two lines in the trace, "unfinished" and
      // "resumed"; the first has been counted, so the second is left out.
      if (count >= 0 && pid == main_pid && line.find("resumed>") == std::string::npos) ++count;
    }
    fs::remove(trace);
    figure = count < 0 ? "no trace" : std::to_string(count) + " system calls";
    // A count of -1 fails here as well, so a trace that could not be read does not pass as free of
    // calls.
    ok = count == 0;
    how = "strace -f, frame thread only";
  } else {
    figure = fmt("%.0f context switches", num(m, "switches"));
    ok = num(m, "switches") == 0;
    how = "no strace: context switches of the frame thread (getrusage RUSAGE_THREAD)";
  }
  rows.push_back({"System calls in settings writes",
                  how + fmt(", %.0f writes in 1 s while the writer thread saves", num(m, "writes")),
                  figure + fmt(" (%.0f context switches)", num(m, "switches")), "0", "-", "0", yes_no(ok)});
}

// Compares the game's step with Box2D's own inside the same ride, where physics() below compares
// with a copy of the world; the limit is therefore the tighter 1.2x.
void ride_physics(const Setup& s, std::vector<Row>& rows) {
  say("physics of the ride");
  const benchlog::RidePhysicsFigures f = benchlog::ride_physics(s.sim_s);
  if (!f.error.empty()) {
    rows.push_back({"Physics step of the real ride", "in process", "failed: " + f.error, "", "", "<= 1.2x", "**no**"});
    return;
  }
  rows.push_back({"Physics step of the real ride",
                  fmt("in process, scene \"1\" ridden by the autoplay bot for %.0f s of game time", f.seconds) +
                      fmt(" (%.0f frames,", f.frames) + fmt(" %.0f physics steps), the same ride twice", f.steps) +
                      fmt(" (%.3f and", f.ride_s) + fmt(" %.3f s wall for the whole ride):", f.box2d_ride_s) +
                      " once every step of the game timed with the steady clock (its step and contact dispatch), "
                      "once Box2D's b2World::Step inside each of the same steps, two clock reads a step on each "
                      "side; the means over every step",
                  fmt("%.2f us", f.world_us), fmt("%.2f us (Box2D's own step, same bodies, same ticks)", f.box2d_us),
                  ratio(f.world_us, f.box2d_us), "<= 1.2x", yes_no(f.world_us <= 1.2 * f.box2d_us)});
}

void physics(std::vector<Row>& rows) {
  say("physics tick");
  const benchlog::PhysicsFigures f = benchlog::physics_tick();
  if (!f.error.empty()) {
    rows.push_back({"Physics tick of the ride", "in process", "failed: " + f.error, "", "", "<= 1.3x", "**no**"});
    return;
  }
  // Speed counts just if both worlds did the same work, so the numbers of enabled bodies and
  // touching contacts have to agree at the end. A faster game with one contact fewer misses the
  // goal.
  const bool same = f.game_enabled_end == f.bare_enabled_end && f.game_touching_end == f.bare_touching_end;
  rows.push_back(
      {"Physics tick of the ride",
       fmt("in process, scene \"1\" after 20 s of autoplay: %.0f bodies", f.bodies) +
           fmt(" (%.0f enabled,", f.enabled) + fmt(" %.0f dynamic,", f.dynamic) +
           fmt(" %.0f moved by the game each tick", f.moved) + fmt(", %.0f shapes);", f.fixtures) +
           " the game's step and contact dispatch, not the frame's other work;" +
           fmt(" the mean of %.0f ticks each,", f.ticks) + fmt(" the two worlds taking turns every %.0f;", f.period) +
           " at the end" + fmt(" %.0f bodies enabled", f.game_enabled_end) +
           fmt(" and %.0f contacts touching", f.game_touching_end) +
           fmt(" in the game's world, %.0f and", f.bare_enabled_end) + fmt(" %.0f in the copy", f.bare_touching_end),
       fmt("%.2f us", f.game_us),
       fmt("%.2f us (bare Box2D copy of the world as the game's stands at the same tick, the same bodies "
           "enabled, those moved the same way); peer not measured: its physics has no step of its own to time",
           f.bare_us),
       ratio(f.game_us, f.bare_us), "<= 1.3x, same end state", yes_no(f.game_us <= 1.3 * f.bare_us && same)});
}

// These rows carry no goal; a scene that fails to load shows its error in the figure but does not
// change the exit status.
void scenes(std::vector<Row>& rows) {
  say("scene loads");
  for (const benchlog::SceneLoad& l : benchlog::scene_loads())
    rows.push_back({"Scene load \"" + l.name + "\"", "in process, Engine::start (median of 5)",
                    l.error.empty() ? fmt("%.2f ms", l.load_ms) : "failed: " + l.error,
                    fmt("%.2f ms (reading and parsing its JSON)", l.parse_ms), ratio(l.load_ms, l.parse_ms), "-", "-"});
}

// A bare "|" would end the table cell. The step of 2 passes over the backslash and the bar just
// written: in "a|b" the bar is found at 1 and the search goes on at 3. A smaller step would find
// the same bar again without end.
std::string escape(std::string s) {
  for (std::size_t i = 0; (i = s.find('|', i)) != std::string::npos; i += 2) s.replace(i, 1, "\\|");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Looked at before anything is set up: the child of settings_store must not make a work folder
  // or start an X server of its own.
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--store-syscalls") return benchlog::store_syscalls_child();

  Setup s;
  std::error_code ec;
  // The path of the running program, which settings_store needs to start it again. With the error
  // code an unreadable link gives an empty path instead of an exception.
  s.self = fs::read_symlink("/proc/self/exe", ec).string();
  // These paths are fixed when the suite is built; of them the game's can be replaced with --game.
  s.game = KC_BENCH_GAME;
  s.floor = KC_BENCH_FLOOR;
  s.ride = KC_BENCH_RIDE;
  s.probe = KC_BENCH_PROBE;
  s.fixed_log = KC_BENCH_FIXED_LOG;
  // The full path is tried first and the search by name after it; if neither finds the program the
  // path is empty, and the peer's figures give way to a note.
  s.peer = fs::exists("/usr/games/supertux2") ? "/usr/games/supertux2" : benchlog::find_program("supertux2");
  std::string only;  // ",group,group," or empty for every group
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") {
      s.ride_frames = 900;
      s.idle_s = 2;
      s.session_s = 15;
    } else if (a == "--game" && i + 1 < argc) {
      s.game = argv[++i];
    } else if (a == "--no-peer") {
      // The empty path keeps the peer from running; the flag just changes the explanation in the
      // rows.
      s.peer.clear();
      s.peer_off = true;
    } else if (a == "--only" && i + 1 < argc) {
      // Commas at both ends let wanted() look for whole names: "ride,store" becomes
      // ",ride,store,", in which ",ride," is found but ",rid," is not. A name that fits no group
      // selects nothing.
      only = "," + std::string(argv[++i]) + ",";
    } else {
      // Also reached by --game or --only as the last argument, without a value. Nothing has been
      // created yet, so there is nothing to remove.
      std::fprintf(
          stderr,
          "usage: kc-bench-suite [--quick] [--game PATH] [--no-peer] [--only GROUPS]\n"
          "  GROUPS: comma-separated, of ride, headless, startup, scenes, session, idle, store, physics, services\n");
      return 2;
    }
  }
  // The process id keeps two suites running at the same time out of each other's folder.
  s.work = fs::temp_directory_path() / ("kc-bench-suite-" + std::to_string(::getpid()));
  fs::create_directories(s.work);

  std::vector<Row> rows;
  std::map<std::string, double> keep;
  const auto wanted = [&only](const char* group) {
    return only.empty() || only.find("," + std::string(group) + ",") != std::string::npos;
  };
  // One X server for all groups, kept until main returns, so that game, floor and peer share a
  // display.
  benchlog::Xvfb xvfb;
  // A row with "**no**", so a machine without Xvfb ends with status 1 instead of passing with
  // fewer rows.
  const auto no_xvfb = [&rows](const char* measure) {
    rows.push_back({measure, "Xvfb", "not run: Xvfb is not installed (Debian package xvfb)", "", "", "-", "**no**"});
  };
  // Stays ahead of the session group, which takes the ride's peak memory from `keep`.
  if (wanted("ride")) {
    software_ride(s, rows, keep);
    if (xvfb.ok()) {
      window_rows(s, xvfb_software_env(xvfb.display()), xvfb_software_config, true, rows, keep);
      window_rows(s, xvfb_gl_env(xvfb.display()), xvfb_gl_config, false, rows, keep);
      xvfb_ride(s, xvfb_gl_env(xvfb.display()), xvfb_gl_config, rows);
      xvfb_ride(s, xvfb_software_env(xvfb.display()), xvfb_software_config, rows);
    } else {
      no_xvfb("Ride frame in the game's window");
    }
    // Called without Xvfb too; with no figures stored by window_rows it adds nothing.
    window_allocations(xvfb_software_config, "window_software_", true, rows, keep);
    window_allocations(xvfb_gl_config, "window_gl_", false, rows, keep);
    allocations(rows, keep);
  }
  if (wanted("headless")) headless_ride(s, rows);
  if (wanted("startup")) {
    startup(s, cpu_env, cpu_config, true, rows);
    if (xvfb.ok()) {
      startup(s, xvfb_env(xvfb.display()), xvfb_config, true, rows);
      startup(s, xvfb_gl_env(xvfb.display()), xvfb_gl_config, false, rows);
    } else
      no_xvfb("Start-up to first presented frame");
  }
  if (wanted("scenes")) scenes(rows);
  if (wanted("session")) {
    session_memory(s, xvfb, rows, keep);
    if (!xvfb.ok()) no_xvfb("Peak resident memory, whole session");
  }
  if (wanted("idle")) {
    idle(s, cpu_env, cpu_config, rows);
    ride_cpu(s, cpu_env, cpu_config, rows);
    if (xvfb.ok()) {
      idle(s, xvfb_env(xvfb.display()), xvfb_config, rows);
      ride_cpu(s, xvfb_env(xvfb.display()), xvfb_config, rows);
      ride_cpu(s, xvfb_gl_env(xvfb.display()), xvfb_gl_config, rows);
    } else {
      no_xvfb("Idle CPU");
    }
  }
  if (wanted("store")) settings_store(s, rows);
  if (wanted("physics")) {
    ride_physics(s, rows);
    physics(rows);
  }
  if (wanted("services")) {
    say("online services");
    for (auto& r : benchlog::services_rows(KC_BENCH_SERVICES, s.work))
      rows.push_back({r.measure, r.config, r.figure, r.floor, r.ratio, r.goal, r.met});
    say("verified scores");
    for (auto& r : benchlog::verify_rows(KC_BENCH_SERVICES, s.game, s.work))
      rows.push_back({r.measure, r.config, r.figure, r.floor, r.ratio, r.goal, r.met});
  }
  // The overload with an error code: a folder that cannot be removed does not throw, so the table
  // is still printed.
  fs::remove_all(s.work, ec);

  std::printf("| Measure | Configuration | Figure | Floor / peer (same run) | Ratio | Goal | Met |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  int missed = 0;
  for (const Row& r : rows) {
    // Tests the beginning, not the whole text, because session_memory adds a reason after the
    // marker.
    if (r.met.starts_with("**no**")) ++missed;
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", escape(r.measure).c_str(), escape(r.config).c_str(),
                escape(r.figure).c_str(), escape(r.floor).c_str(), escape(r.ratio).c_str(), escape(r.goal).c_str(),
                escape(r.met).c_str());
  }
  // Goes to the error stream, as the progress lines do, so standard output holds the table alone
  // and can be saved as it is.
  if (missed > 0) std::fprintf(stderr, "kc-bench-suite: %d goal(s) not met\n", missed);
  return missed > 0 ? 1 : 0;
}
