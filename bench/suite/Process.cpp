/*
 * Runs programs as child processes and gathers what each one cost: exit status, peak memory, CPU
 * time, wall time and captured output. start() fills a Child, the wait functions watch it through
 * its output file or its mapped probe record, and finish() or stop() ends it, passing through
 * collect(), which releases what the Child holds. With own_peak a runner process sits in between:
 * signals then go to the program itself (`pid`), while waiting is done on the runner (`waited`),
 * whose report comes back over a pipe. The rest reads a live process through /proc and keeps an X
 * server running for the lifetime of an object.
 */
#include "bench/suite/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace benchlog {
namespace fs = std::filesystem;

namespace {

// The process id keeps two running suites apart and the counter keeps calls apart: in process 1234
// the first call with "kc-out-" ends in "kc-out-1234-0".
std::string temp_name(const char* stem) {
  static int n = 0;
  return (fs::temp_directory_path() / (std::string(stem) + std::to_string(getpid()) + "-" + std::to_string(n++)))
      .string();
}

// One line from `fd` (without its newline); empty at its end.
std::string read_line(int fd) {
  std::string line;
  // Read byte by byte so nothing past the newline is consumed: start() takes the runner's first
  // line from this pipe and collect() its last.
  char ch;
  while (read(fd, &ch, 1) == 1 && ch != '\n') line += ch;
  return line;
}

}  // namespace

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Needs a child started with capture, since it searches the output file. Each poll rereads the
// whole file; 0 means the line did not appear in time.
int wait_listening_port(const Child& c, double timeout_s) {
  const std::regex listening("listening on http://[^ ]+:([0-9]+)");
  for (double waited = 0; waited < timeout_s; waited += 0.05) {
    sleep_s(0.05);
    std::ifstream in(c.out_file);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string t = text.str();
    if (std::regex_search(t, m, listening)) return std::stoi(m[1]);
  }
  return 0;
}

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    const fs::path p = fs::path(dir) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// posix_spawn does not search PATH, so argv[0] must be a path, such as find_program() returns. An
// empty value in `env` removes that variable from the inherited environment.
Child start(const std::vector<std::string>& argv, const Env& env, const std::string& probe, bool capture,
            bool own_peak) {
  Child c;
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [k, v] : env) {
    if (v.empty())
      vars.erase(k);
    else
      vars[k] = v;
  }
  if (!probe.empty()) {
    c.probe_file = temp_name("kc-probe-");
    const int fd = open(c.probe_file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // Growing the empty file fills it with zeros, which reads as a record with no presents yet,
    // and the mapping needs the file to be that long. It outlives the descriptor closed below.
    if (fd >= 0 && ftruncate(fd, sizeof(kcprobe::ProbeData)) == 0) {
      void* p = mmap(nullptr, sizeof(kcprobe::ProbeData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (p != MAP_FAILED) c.probe = static_cast<kcprobe::ProbeData*>(p);
    }
    if (fd >= 0) close(fd);
    vars["LD_PRELOAD"] = probe;
    vars["KC_PROBE_FILE"] = c.probe_file;
  }
  std::vector<std::string> envs;
  for (const auto& [k, v] : vars) envs.push_back(k + "=" + v);
  // These arrays only borrow the characters of `argv`, `envs` and `runner`, so all of them must
  // stay unchanged until posix_spawn has returned.
  std::vector<char*> av, ev;
  static std::string runner = KC_BENCH_PEAK;
  int report[2] = {-1, -1};
  if (own_peak && pipe2(report, O_CLOEXEC) == 0) av.push_back(runner.data());
  for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  av.push_back(nullptr);
  for (const auto& e : envs) ev.push_back(const_cast<char*>(e.c_str()));
  ev.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (capture) {
    c.out_file = temp_name("kc-out-");
    posix_spawn_file_actions_addopen(&fa, 1, c.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    // The game's log lines would break into the table.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  // The runner finds the write end as descriptor 3; the original pipe descriptors close on exec.
  if (report[1] >= 0) posix_spawn_file_actions_adddup2(&fa, report[1], 3);
  // Same monotonic clock as the probe's first_present_ns, so the two can be subtracted.
  c.started_ns = kcprobe::now_ns();
  if (posix_spawn(&c.pid, av[0], &fa, nullptr, av.data(), ev.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  c.waited = c.pid;
  if (report[1] >= 0) {
    // The parent must drop its own write end, or read_line() would never see the end of the pipe
    // if the runner died silently.
    close(report[1]);
    if (c.waited > 0) {
      c.peak_fd = report[0];
      // The runner names its child at once; without that line the program
      // did not start, and the runner's report says so at the end.
      const std::string first = read_line(c.peak_fd);
      if (first.starts_with("pid ")) c.pid = static_cast<pid_t>(std::atol(first.c_str() + 4));
    } else {
      close(report[0]);
    }
  }
  return c;
}

namespace {

// The exit status finish() reports for a wait status.
int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Resets the Child at the end, so a second finish() on it returns an empty Exit at once.
Exit collect(Child& c, int status, const rusage& ru) {
  Exit e;
  e.status = status;
  e.maxrss_kb = ru.ru_maxrss;
  e.cpu_s = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  double wall_override = -1;
  if (c.peak_fd >= 0) {
    // The program's own figures as the runner read them (its time from just
    // before its own start, to the nanosecond); none: it did not end.
    int wait_status = 0;
    long long cpu_us = 0, wall_ns = 0;
    long maxrss_kb = 0;
    const std::string last = read_line(c.peak_fd);
    if (std::sscanf(last.c_str(), "status %d maxrss_kb %ld cpu_us %lld wall_ns %lld", &wait_status, &maxrss_kb, &cpu_us,
                    &wall_ns) == 4) {
      // A failure of the runner itself wins over the program's status. A program killed by signal
      // 9 is reported as 128 + 9 = 137.
      e.status = status == 0 ? exit_status(wait_status) : status;
      e.maxrss_kb = maxrss_kb;
      e.cpu_s = static_cast<double>(cpu_us) / 1e6;
      wall_override = static_cast<double>(wall_ns) / 1e9;
    } else {
      e.status = -1;
      e.maxrss_kb = 0;
    }
    close(c.peak_fd);
    c.peak_fd = -1;
  }
  // Without a runner's report the wall time ends here, so it includes up to one polling pause of
  // finish().
  e.wall_s = wall_override >= 0 ? wall_override : static_cast<double>(kcprobe::now_ns() - c.started_ns) / 1e9;
  if (!c.out_file.empty()) {
    std::ifstream in(c.out_file);
    std::stringstream ss;
    ss << in.rdbuf();
    e.out = ss.str();
    fs::remove(c.out_file);
  }
  if (c.probe) munmap(c.probe, sizeof(kcprobe::ProbeData));
  if (!c.probe_file.empty()) fs::remove(c.probe_file);
  c.probe = nullptr;
  c.pid = -1;
  c.waited = -1;
  return e;
}

}  // namespace

// Past the deadline it escalates: SIGTERM first, then SIGKILL five seconds later. With a timeout
// of 10 that is at about 10 s and 15 s.
Exit finish(Child& c, double timeout_s) {
  if (c.waited < 0) return {};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  int status = 0;
  rusage ru{};
  int sent = 0;
  for (;;) {
    // After SIGKILL the wait blocks, as that signal cannot be ignored; before it, polling leaves
    // room for the deadline check.
    const pid_t r = wait4(c.waited, &status, sent == SIGKILL ? 0 : WNOHANG, &ru);
    if (r == c.waited) return collect(c, exit_status(status), ru);
    if (r < 0) return collect(c, -1, ru);
    if (std::chrono::steady_clock::now() > deadline) {
      sent = sent == 0 ? SIGTERM : SIGKILL;
      kill(c.pid, sent);
      deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      continue;
    }
    sleep_s(0.002);
  }
}

Exit stop(Child& c) {
  if (c.pid > 0) kill(c.pid, SIGTERM);
  return finish(c, 10);
}

// Sums the first schedstat field of the threads alive now; threads that have ended are not in the
// listing. A process that is gone gives 0.
double cpu_seconds(pid_t pid) {
  // Each thread's run time in nanoseconds, from the scheduler.
  double total = 0;
  std::error_code ec;
  for (const auto& t : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
    std::ifstream in(t.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

std::vector<std::string> gl_libraries(pid_t pid) {
  std::vector<std::string> found;
  std::ifstream in(fs::path("/proc") / std::to_string(pid) / "maps");
  std::string line;
  while (std::getline(in, line)) {
    const auto slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string name = line.substr(slash + 1);
    const bool gl = name.starts_with("libGL") || name.starts_with("libEGL") ||
                    name.find("_dri.so") != std::string::npos || name.starts_with("libgallium");
    // A library is mapped in several segments, each with its own line, so repeats are dropped.
    if (gl && std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
  }
  return found;
}

bool wait_first_present(const Child& c, double timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < deadline) {
    // Pairs with the probe's atomic store in the other process through the shared mapping. Without
    // a mapping this can only end by the child's exit or the timeout.
    if (c.probe && std::atomic_ref<std::uint64_t>(c.probe->first_present_ns).load() != 0) return true;
    siginfo_t si{};
    // Gone already: left for finish() to collect.
    if (waitid(P_PID, static_cast<id_t>(c.waited), &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == c.waited)
      return false;
    sleep_s(0.001);
  }
  return false;
}

// On failure display_ is left unset. Otherwise the server picks a free display and writes its
// number to descriptor 3 once ready, so the read below also waits for startup: "99" becomes ":99".
Xvfb::Xvfb() {
  const std::string bin = find_program("Xvfb");
  if (bin.empty()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {bin.c_str(), "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr};
  const bool spawned = posix_spawn(&pid_, bin.c_str(), &fa, nullptr, const_cast<char**>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&fa);
  // Leaves the server as the only writer, so the read loop ends if it exits without giving a
  // number.
  close(fds[1]);
  if (!spawned) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  std::string number;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the server, so it is gone, not a zombie, when the destructor returns.
    waitpid(pid_, &status, 0);
  }
}

}  // namespace benchlog
