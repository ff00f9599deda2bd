// kc-bench-suite: the performance figures of the game, each beside a floor or
// a peer measured in the same run, printed as one Markdown table.
//
// Process-level rows start the game binary (and the bare SDL floor program)
// as children; in-process rows run the engine here. The rendered ride runs in
// a child of this program (`--ride`) so that each rendering configuration
// starts SDL afresh.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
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
#include "bench/suite/RideBench.h"

namespace fs = std::filesystem;
using benchlog::Env;

namespace {

struct Row {
  std::string measure, config, figure, floor, ratio, goal, met;
};

std::string fmt(const char* f, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::string ratio(double a, double b) { return b > 0 ? fmt("%.2fx", a / b) : "n/a"; }
std::string yes_no(bool ok) { return ok ? "yes" : "**no**"; }

// "key value" lines of a child's output.
std::map<std::string, std::string> fields(const std::string& out) {
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto sp = line.find(' ');
    if (sp != std::string::npos) m[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return m;
}
std::string text(const std::map<std::string, std::string>& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? std::string() : it->second;
}
double num(const std::map<std::string, std::string>& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? 0 : std::atof(it->second.c_str());
}

struct Setup {
  std::string self, game, floor, probe;
  long ride_frames = 3600, skip = 120;
  double idle_s = 5, session_s = 40, sim_s = 600;
  fs::path work;
};

const Env cpu_env = {{"SDL_VIDEODRIVER", "offscreen"},
                     {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                     {"SDL_RENDER_DRIVER", "software"},
                     {"SDL_AUDIODRIVER", "dummy"}};
const char* cpu_config = "offscreen driver, software renderer, SDL_FRAMEBUFFER_ACCELERATION=0";

Env xvfb_env(const std::string& display) {
  return {{"SDL_VIDEODRIVER", "x11"},
          {"DISPLAY", display},
          {"SDL_FRAMEBUFFER_ACCELERATION", ""},
          {"SDL_RENDER_DRIVER", ""},
          {"SDL_AUDIODRIVER", "dummy"}};
}

std::string fresh_dir(const Setup& s, const std::string& name) {
  const fs::path p = s.work / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void say(const std::string& what) {
  std::fprintf(stderr, "kc-bench-suite: %s\n", what.c_str());
}

// Rendered ride: the game's frames against the bare replay of their draw calls.
// With `rounds` > 1 the game and its floor run in turns and each figure is the
// median of the rounds, so a moment of other work on the machine weighs less.
void rendered_ride(const Setup& s, const Env& env, const std::string& config, long ride_frames, int rounds,
                   std::vector<Row>& rows, std::map<std::string, double>& keep) {
  say("rendered ride, " + config);
  const std::string frames = std::to_string(ride_frames), skip = std::to_string(s.skip);
  const std::string log = (s.work / "ride.draws").string();
  benchlog::Child rec = benchlog::start({s.self, "--ride", frames, skip, log}, env, "", true);
  const benchlog::Exit re = benchlog::finish(rec, 600);
  std::map<std::string, std::string> g, f;
  std::map<std::string, std::vector<double>> game_runs, floor_runs;
  int failed = re.status;
  for (int r = 0; r < rounds && failed == 0; ++r) {
    benchlog::Child timed = benchlog::start({s.self, "--ride", frames, skip}, env, "", true);
    const benchlog::Exit te = benchlog::finish(timed, 600);
    benchlog::Child fl = benchlog::start({s.floor, "replay", log, skip}, env, "", true);
    const benchlog::Exit fe = benchlog::finish(fl, 600);
    g = fields(te.out);
    f = fields(fe.out);
    failed = te.status != 0 ? te.status : fe.status;
    if (failed == 0 && (num(g, "frames") == 0 || num(f, "frames") == 0)) failed = -1;
    for (const char* key : {"median_us", "p99_us", "cpu_median_us", "cpu_p99_us"}) {
      game_runs[key].push_back(num(g, key));
      floor_runs[key].push_back(num(f, key));
    }
  }
  fs::remove(log);
  if (failed != 0) {
    rows.push_back({"Rendered ride frame, 1280x720", config, "failed (exit " + std::to_string(failed) + ")", "", "",
                    "<= 1.3x floor", "**no**"});
    return;
  }
  const auto median_of = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (auto& [key, v] : game_runs) g[key] = fmt("%.3f", median_of(v));
  for (auto& [key, v] : floor_runs) f[key] = fmt("%.3f", median_of(v));
  // The software renderer draws on the calling thread alone: its thread's CPU
  // time is the frame's cost and is not disturbed by other work on the
  // machine. GL renderers draw on other threads (and the X server): wall time.
  const bool cpu_only = text(g, "renderer") == "software";
  const std::string cfg = config + " (SDL renderer \"" + text(g, "renderer") + "\"; " + fmt("%.0f", num(g, "frames")) +
                          " frames of autoplay in scene \"1\"; " +
                          (cpu_only ? "frame thread CPU time" : "wall time") +
                          (rounds > 1 ? fmt("; median of %.0f runs each)", rounds) : ")");
  for (const char* q : {"median", "p99"}) {
    const std::string key = std::string(cpu_only ? "cpu_" : "") + q + "_us";
    const double a = num(g, key), b = num(f, key);
    rows.push_back({std::string("Rendered ride frame, ") + q, cfg, fmt("%.2f ms", a / 1000),
                    fmt("%.2f ms (bare SDL replay)", b / 1000), ratio(a, b), "<= 1.3x", yes_no(a <= 1.3 * b)});
  }
  keep["ride_rss_kb"] = num(g, "maxrss_kb");
  keep["steady_frames"] = num(g, "steady_frames");
  keep["steady_allocs"] = num(g, "steady_allocs");
  keep["steady_allocs_max"] = num(g, "steady_allocs_max");
  keep["other_allocs"] = num(g, "other_allocs");
  keep["frames"] = num(g, "frames");
}

// Process start to the first presented frame, median of five starts.
double first_frame_s(const Setup& s, const std::vector<std::string>& argv, const Env& env) {
  std::vector<double> t;
  for (int i = 0; i < 5; ++i) {
    benchlog::Child c = benchlog::start(argv, env, s.probe, false);
    const bool shown = benchlog::wait_first_present(c, 20);
    const std::uint64_t at = c.probe ? c.probe->first_present_ns : 0;
    benchlog::stop(c);
    if (shown && at) t.push_back(static_cast<double>(at - c.started_ns) / 1e9);
  }
  if (t.empty()) return -1;
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void startup(const Setup& s, const Env& env, const std::string& config, std::vector<Row>& rows) {
  say("start-up, " + config);
  const double g = first_frame_s(s, {s.game, "--data-dir", fresh_dir(s, "startup")}, env);
  const double f = first_frame_s(s, {s.floor, "first-frame"}, env);
  if (g < 0 || f < 0) {
    rows.push_back({"Start-up to first presented frame", config, "no frame presented", "", "", "<= 0.2 s", "**no**"});
    return;
  }
  rows.push_back({"Start-up to first presented frame", config + " (median of 5)", fmt("%.3f s", g),
                  fmt("%.3f s (bare SDL window); peer 0.65 s", f), ratio(g, f) + fmt(" (%.2fx peer)", g / 0.65),
                  "<= 0.2 s", yes_no(g <= 0.2)});
}

struct Idle {
  double cpu = -1, fps = 0;
};

// CPU share of one core over `seconds`, once `settle` seconds passed after
// the first frame.
Idle idle_share(const Setup& s, const std::vector<std::string>& argv, const Env& env, double settle) {
  Idle out;
  benchlog::Child c = benchlog::start(argv, env, s.probe, false);
  if (benchlog::wait_first_present(c, 20)) {
    benchlog::sleep_s(settle);
    const double c0 = benchlog::cpu_seconds(c.pid);
    const std::uint64_t p0 = c.probe->presents, t0 = kcprobe::now_ns();
    benchlog::sleep_s(s.idle_s);
    const double c1 = benchlog::cpu_seconds(c.pid);
    const std::uint64_t p1 = c.probe->presents, t1 = kcprobe::now_ns();
    const double wall = static_cast<double>(t1 - t0) / 1e9;
    out.cpu = (c1 - c0) / wall;
    out.fps = static_cast<double>(p1 - p0) / wall;
  }
  benchlog::stop(c);
  return out;
}

void idle(const Setup& s, const Env& env, const std::string& config, std::vector<Row>& rows) {
  say("idle menus, " + config);
  const Idle fl = idle_share(s, {s.floor, "idle", fmt("%.0f", s.idle_s + 10)}, env, 1.0);
  const std::string pause = (s.work / "pause.json").string();
  {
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
  for (const Case& c : cases) {
    const Idle g = idle_share(s, c.argv, env, c.settle);
    if (g.cpu < 0) {
      rows.push_back({c.name, config, "no frame presented", "", "", "<= 5% of a core", "**no**"});
      continue;
    }
    rows.push_back({c.name, config + fmt(", 60 Hz loop; %.1f frames presented a second", g.fps),
                    fmt("%.1f%% of a core", g.cpu * 100),
                    fmt("%.2f%% (bare SDL window waiting for events); peer 80%%", fl.cpu * 100),
                    ratio(g.cpu, fl.cpu), "<= 5%", yes_no(g.cpu <= 0.05)});
  }
}

void headless_ride(const Setup& s, std::vector<Row>& rows) {
  say("headless ride");
  benchlog::Child c = benchlog::start({s.game, "--headless", "--autoplay", "--scene", "1", "--seconds",
                                       fmt("%.0f", s.sim_s), "--data-dir", fresh_dir(s, "headless")},
                                      cpu_env, "", true);
  const benchlog::Exit e = benchlog::finish(c, 600);
  const std::string cfg = fmt("kovan-cycling --headless --autoplay --scene 1 --seconds %.0f (no rendering)", s.sim_s);
  if (e.status != 0) {
    rows.push_back({"Headless ride simulation", cfg, "failed (exit " + std::to_string(e.status) + ")", "", "", ">= 2000x", "**no**"});
    return;
  }
  const double speed = s.sim_s / e.wall_s;
  rows.push_back({"Headless ride simulation", cfg, fmt("%.0fx real time", speed) + fmt(" (%.2f s wall)", e.wall_s),
                  "real time (1x)", fmt("%.0fx", speed), ">= 2000x", yes_no(speed >= 2000)});
  const double mb = static_cast<double>(e.maxrss_kb) / 1024;
  rows.push_back({"Peak resident memory, headless ride", cfg, fmt("%.1f MB", mb), "peer 110 MB", ratio(mb, 110) + " of peer",
                  "<= 55 MB", yes_no(mb <= 55)});
}

void session_memory(const Setup& s, std::vector<Row>& rows, const std::map<std::string, double>& keep) {
  say("whole session");
  benchlog::Child c = benchlog::start({s.game, "--autoplay", "--data-dir", fresh_dir(s, "session")}, cpu_env, s.probe, false);
  benchlog::sleep_s(s.session_s);
  const benchlog::Exit e = benchlog::stop(c);
  const double mb = static_cast<double>(e.maxrss_kb) / 1024;
  // The floor: a bare SDL window with the same renderer, one frame presented.
  benchlog::Child fc = benchlog::start({s.floor, "first-frame"}, cpu_env, "", false);
  const double floor_mb = static_cast<double>(benchlog::finish(fc, 30).maxrss_kb) / 1024;
  rows.push_back({"Peak resident memory, whole session",
                  std::string(cpu_config) + fmt(", windowed, autoplay from start-up for %.0f s (home, help, ride)", s.session_s),
                  fmt("%.1f MB", mb), fmt("%.1f MB (bare SDL window and renderer); peer 110 MB", floor_mb),
                  ratio(mb, floor_mb) + fmt(" (%.2fx peer)", mb / 110), "<= 55 MB", yes_no(mb <= 55)});
  if (keep.count("ride_rss_kb")) {
    const double rmb = keep.at("ride_rss_kb") / 1024;
    rows.push_back({"Peak resident memory, rendered ride", std::string(cpu_config) + " (the suite's ride child)",
                    fmt("%.1f MB", rmb), fmt("%.1f MB (bare SDL window and renderer)", floor_mb), ratio(rmb, floor_mb), "<= 55 MB",
                    yes_no(rmb <= 55)});
  }
}

void allocations(std::vector<Row>& rows, const std::map<std::string, double>& keep) {
  if (!keep.count("steady_frames")) return;
  const double n = keep.at("steady_frames");
  const double mean = n > 0 ? keep.at("steady_allocs") / n : 0;
  rows.push_back({"Heap allocations per steady ride frame", std::string(cpu_config) +
                      fmt("; operator new on the frame thread, %.0f steady frames", n) +
                      fmt(" of %.0f (others made or removed objects, started a routine or changed a text:", keep.at("frames")) +
                      fmt(" %.0f allocations there)", keep.at("other_allocs")),
                  fmt("%.2f a frame", mean) + fmt(" (max %.0f)", keep.at("steady_allocs_max")), "0 (bare SDL replay)",
                  mean == 0 ? "1x" : "n/a", "0", yes_no(keep.at("steady_allocs") == 0)});
}

void settings_store(const Setup& s, std::vector<Row>& rows) {
  say("settings store");
  const benchlog::StoreFigures f = benchlog::store_write();
  rows.push_back({"Settings write (existing key)", "in process, frame thread", fmt("%.1f ns", f.write_ns),
                  fmt("%.1f ns (locked std::map assignment)", f.floor_ns), ratio(f.write_ns, f.floor_ns), "no disk wait",
                  yes_no(f.write_ns < 10000)});
  const std::string strace = benchlog::find_program("strace");
  const std::string trace = (s.work / "store.strace").string();
  std::vector<std::string> argv = {s.self, "--store-syscalls"};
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
    long count = -1;
    while (std::getline(in, line)) {
      const std::string pid = line.substr(0, line.find(' '));
      if (line.find("\"kc-bench-begin\"") != std::string::npos) {
        main_pid = pid;
        count = 0;
        continue;
      }
      if (line.find("\"kc-bench-end\"") != std::string::npos && pid == main_pid) break;
      if (count >= 0 && pid == main_pid && line.find("resumed>") == std::string::npos) ++count;
    }
    fs::remove(trace);
    figure = count < 0 ? "no trace" : std::to_string(count) + " system calls";
    ok = count == 0;
    how = "strace -f, frame thread only";
  } else {
    figure = fmt("%.0f context switches", num(m, "switches"));
    ok = num(m, "switches") == 0;
    how = "no strace: context switches of the frame thread (getrusage RUSAGE_THREAD)";
  }
  rows.push_back({"System calls in settings writes", how + fmt(", %.0f writes in 1 s while the writer thread saves", num(m, "writes")),
                  figure + fmt(" (%.0f context switches)", num(m, "switches")), "0", "-", "0", yes_no(ok)});
}

void physics(std::vector<Row>& rows) {
  say("physics tick");
  const benchlog::PhysicsFigures f = benchlog::physics_tick();
  if (!f.error.empty()) {
    rows.push_back({"Physics tick of the ride", "in process", "failed: " + f.error, "", "", "~1.3x bare", "**no**"});
    return;
  }
  rows.push_back({"Physics tick of the ride",
                  fmt("in process, scene \"1\" after 20 s of autoplay: %.0f bodies", f.bodies) +
                      fmt(" (%.0f dynamic,", f.dynamic) + fmt(" %.0f moved by transform", f.moved) +
                      fmt(", %.0f shapes)", f.fixtures),
                  fmt("%.1f us", f.game_us), fmt("%.1f us (bare Box2D copy of the world); peer 37 us", f.bare_us),
                  ratio(f.game_us, f.bare_us), "~1.3x", yes_no(f.game_us <= 1.3 * f.bare_us)});
}

void scenes(std::vector<Row>& rows) {
  say("scene loads");
  for (const benchlog::SceneLoad& l : benchlog::scene_loads())
    rows.push_back({"Scene load \"" + l.name + "\"", "in process, Engine::start (median of 5)",
                    l.error.empty() ? fmt("%.2f ms", l.load_ms) : "failed: " + l.error,
                    fmt("%.2f ms (reading and parsing its JSON)", l.parse_ms), ratio(l.load_ms, l.parse_ms), "-", "-"});
}

std::string escape(std::string s) {
  for (std::size_t i = 0; (i = s.find('|', i)) != std::string::npos; i += 2) s.replace(i, 1, "\\|");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--ride" && argc >= 4) {
    const int code = benchlog::ride_child(std::atol(argv[2]), std::atol(argv[3]), argc > 4 ? argv[4] : "");
    SDL_Quit();
    return code;
  }
  if (mode == "--store-syscalls") return benchlog::store_syscalls_child();

  Setup s;
  std::error_code ec;
  s.self = fs::read_symlink("/proc/self/exe", ec).string();
  s.game = KC_BENCH_GAME;
  s.floor = KC_BENCH_FLOOR;
  s.probe = KC_BENCH_PROBE;
  std::string only;  // ",group,group," or empty for every group
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") {
      s.ride_frames = 900;
      s.idle_s = 2;
      s.session_s = 15;
    } else if (a == "--game" && i + 1 < argc) {
      s.game = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = "," + std::string(argv[++i]) + ",";
    } else {
      std::fprintf(stderr,
                   "usage: kc-bench-suite [--quick] [--game PATH] [--only GROUPS]\n"
                   "  GROUPS: comma-separated, of ride, headless, startup, scenes, session, idle, store, physics\n");
      return 2;
    }
  }
  s.work = fs::temp_directory_path() / ("kc-bench-suite-" + std::to_string(::getpid()));
  fs::create_directories(s.work);

  std::vector<Row> rows;
  std::map<std::string, double> keep;
  const auto wanted = [&only](const char* group) {
    return only.empty() || only.find("," + std::string(group) + ",") != std::string::npos;
  };
  benchlog::Xvfb xvfb;
  if (wanted("ride")) {
    rendered_ride(s, cpu_env, cpu_config, s.ride_frames, 3, rows, keep);
    std::map<std::string, double> unused;
    if (xvfb.ok()) {
      // GL through a software rasteriser is slower: half the ride keeps the run short.
      rendered_ride(s, xvfb_env(xvfb.display()), "Xvfb, SDL's default renderer", s.ride_frames / 2, 1, rows, unused);
    } else {
      rows.push_back({"Rendered ride frame", "Xvfb, default renderer",
                      "skipped: Xvfb is not installed (apt package xvfb)", "", "", "", "-"});
    }
    allocations(rows, keep);
  }
  if (wanted("headless")) headless_ride(s, rows);
  if (wanted("startup")) {
    startup(s, cpu_env, cpu_config, rows);
    if (xvfb.ok()) startup(s, xvfb_env(xvfb.display()), "Xvfb, SDL's default renderer", rows);
  }
  if (wanted("scenes")) scenes(rows);
  if (wanted("session")) session_memory(s, rows, keep);
  if (wanted("idle")) {
    idle(s, cpu_env, cpu_config, rows);
    if (xvfb.ok()) idle(s, xvfb_env(xvfb.display()), "Xvfb, SDL's default renderer", rows);
  }
  if (wanted("store")) settings_store(s, rows);
  if (wanted("physics")) physics(rows);
  fs::remove_all(s.work, ec);

  std::printf("| Measure | Configuration | Figure | Floor / peer (same run) | Ratio | Goal | Met |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows)
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", escape(r.measure).c_str(), escape(r.config).c_str(),
                escape(r.figure).c_str(), escape(r.floor).c_str(), escape(r.ratio).c_str(), escape(r.goal).c_str(),
                escape(r.met).c_str());
  return 0;
}
