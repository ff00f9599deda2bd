#include "tests/soak/SoakRide.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace test {

namespace {

// Resident memory of a process now and at its highest, in kB (VmRSS and
// VmHWM of /proc/<pid>/status), 0 if unknown.
void resident_kb(pid_t pid, long& now, long& peak) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) now = std::strtol(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmHWM:", 0) == 0) peak = std::strtol(line.c_str() + 6, nullptr, 10);
  }
}

// The environment of the child: ours, with the sanitizers set to stop at the
// first report and no display or sound card needed.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  const char* replaced[] = {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER="};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (std::none_of(std::begin(replaced), std::end(replaced), [&v](const char* p) { return v.rfind(p, 0) == 0; }))
      env.push_back(v);
  }
  // A small quarantine, so that freed memory held by the sanitizer levels off
  // early and a real growth shows.
  env.push_back("ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:quarantine_size_mb=16");
  env.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1");
  env.push_back("SDL_VIDEODRIVER=offscreen");
  env.push_back("SDL_AUDIODRIVER=dummy");
  return env;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string soak_script(std::uint32_t seed, long frames, long dump_every) {
  std::mt19937 rng(seed);
  // Integer draws only, so every machine makes the same script from a seed.
  auto draw = [&rng](std::uint32_t n) { return static_cast<long>(rng() % n); };
  std::ostringstream s;
  s << "# soak ride, seed " << seed << ", " << frames << " frames\n";
  long done = 0, next_dump = dump_every;
  while (done < frames) {
    const long roll = draw(100);
    if (roll < 35)
      s << "tap\n";  // an extra jump, wanted or not
    else if (roll < 40)
      s << "back\n";  // a pause (the bot resumes it)
    else if (roll < 42)
      s << "tap\nback\n";  // a jump and a pause on the same frame
    const long n = std::min({12 + draw(229), next_dump - done, frames - done});
    s << "frames " << n << "\n";
    done += n;
    if (done == next_dump || done == frames) {
      s << "dump\n";
      next_dump += dump_every;
    }
  }
  return s.str();
}

SoakResult run_soak_ride(const std::string& binary, std::uint32_t seed, long frames, long dump_every,
                         const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  SoakResult r;
  fs::remove_all(scratch);
  fs::create_directories(scratch / "data");
  const fs::path script = scratch / "script.txt", errors = scratch / "stderr.txt";
  std::ofstream(script) << soak_script(seed, frames, dump_every);

  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  const std::string seed_text = std::to_string(seed), data = (scratch / "data").string();
  std::vector<std::string> args{binary,    "--headless", "--autoplay", "--scene",  "1", "--seed",
                                seed_text, "--data-dir", data,         "--script", "-"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = child_environment();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    r.errors = std::string("cannot start ") + binary + ": " + std::strerror(spawned);
    return r;
  }

  FILE* in = fdopen(out[0], "r");
  char* line = nullptr;
  std::size_t cap = 0;
  std::string last;
  long dumps = 0;
  while (getline(&line, &cap, in) > 0) {
    if (line[0] != '{') continue;
    SoakSample s;
    resident_kb(pid, s.rss_kb, s.peak_rss_kb);
    last = line;
    const auto d = nlohmann::json::parse(last, nullptr, false);
    if (d.is_discarded()) continue;
    ++dumps;
    s.frame_time = static_cast<double>(std::min(dumps * dump_every, frames)) / 60.0;
    s.game_time = d.value("time", 0.0);
    s.live_objects = d.value("live_objects", std::int64_t{0});
    if (d.contains("tags") && d["tags"].is_object()) s.dead_tagged = d["tags"].value("dead", std::int64_t{0});
    s.scene = d.value("scene", std::string());
    for (const auto& sound : d.value("sounds", nlohmann::json::array()))
      if (sound.is_string()) ++r.sounds[sound.get<std::string>()];
    r.samples.push_back(s);
  }
  std::free(line);
  std::fclose(in);

  // The child's own high-water mark is read from its dumps: a spawned child's
  // getrusage figure may include the parent's memory from before its exec.
  int status = 0;
  waitpid(pid, &status, 0);
  r.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.errors = read_file(errors);
  if (!last.empty()) r.final_dump = nlohmann::json::parse(last, nullptr, false);
  return r;
}

}  // namespace test
