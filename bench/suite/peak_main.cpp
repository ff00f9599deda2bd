// kc-bench-peak PROGRAM [ARGS...]: runs the program as a child of its own
// and reports on file descriptor 3 the child's process id as soon as it is
// started ("pid N") and, once it has ended, its wait status, its peak resident
// memory, its CPU time and its time from just before it was started to its end
// ("status S maxrss_kb K cpu_us U wall_ns W").
//
// A program started by the suite itself does not get its own peak: the kernel
// counts into a process's peak the memory of the process it was started from,
// as that stood when it started the program, and the suite (with every
// library of the game, the server's and SDL's linked in) is larger than a
// headless ride or a bare SDL window. Started from here, built static and
// small, the figure is the program's own. SIGTERM and SIGINT are passed on.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

volatile sig_atomic_t child = 0;

void pass_on(int sig) {
  if (child > 0) kill(child, sig);
}

long long now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: kc-bench-peak PROGRAM [ARGS...] (reports on file descriptor 3)\n", stderr);
    return 2;
  }
  struct sigaction sa {};
  sa.sa_handler = pass_on;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  const long long started = now_ns();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    close(3);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  child = pid;
  dprintf(3, "pid %d\n", static_cast<int>(pid));
  int status = 0;
  rusage ru{};
  while (wait4(pid, &status, 0, &ru) < 0)
    if (errno != EINTR) return 1;
  const long long wall_ns = now_ns() - started;
  const long long cpu_us = (static_cast<long long>(ru.ru_utime.tv_sec) + ru.ru_stime.tv_sec) * 1000000 +
                           ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
  dprintf(3, "status %d maxrss_kb %ld cpu_us %lld wall_ns %lld\n", status, ru.ru_maxrss, cpu_us, wall_ns);
  return 0;
}
