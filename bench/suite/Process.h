// Process: starting a program under measurement and reading what it cost:
// its exit, its peak resident memory, the CPU time of all its threads, and
// (through the present probe) when it presented its first frame and how many
// frames it has presented. Also an Xvfb display for the rows that want one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/suite/ProbeData.h"

namespace benchlog {

struct Child {
  pid_t pid = -1;                       // the program's
  pid_t waited = -1;                    // the suite's child: the program, or the runner it was started from
  int peak_fd = -1;                     // the runner's report, when started with `own_peak`
  std::uint64_t started_ns = 0;         // CLOCK_MONOTONIC just before the start
  std::string out_file;                 // its standard output, when captured
  kcprobe::ProbeData* probe = nullptr;  // shared with the probe, when preloaded
  std::string probe_file;
};

struct Exit {
  int status = -1;
  long maxrss_kb = 0;
  double cpu_s = 0;
  double wall_s = 0;
  std::string out;  // captured standard output
};

// Environment changes: a value sets, an empty value removes.
using Env = std::map<std::string, std::string>;

// Starts `argv` with the environment changed by `env`; with `probe` the
// present probe library is preloaded; with `capture` standard output goes to
// a file read back by finish(). With `own_peak` it is started from the small
// runner kc-bench-peak, so that the peak memory finish() reads is the
// program's own: started from the suite, the suite's own peak as it stood
// then would count as the program's (the runner costs a start a fraction of
// a millisecond, which the start-up rows leave out).
Child start(const std::vector<std::string>& argv, const Env& env, const std::string& probe, bool capture,
            bool own_peak = false);
// Waits up to `timeout_s` (then SIGTERM, then SIGKILL) and collects the exit.
Exit finish(Child& c, double timeout_s);
// Asks the child to end (SIGTERM, as closing the window) and collects it.
Exit stop(Child& c);
// CPU seconds used so far by all threads of a running child.
double cpu_seconds(pid_t pid);
// The GL libraries (libGL, libEGL, a Mesa driver) mapped into a running child, by file name.
std::vector<std::string> gl_libraries(pid_t pid);
// Waits until the child presented a frame, up to `timeout_s`; false on timeout.
bool wait_first_present(const Child& c, double timeout_s);
void sleep_s(double s);

// Reads the child's captured standard output every 50 ms, up to `timeout_s`,
// for the port of a "listening on http://HOST:PORT" line; 0 when none came.
int wait_listening_port(const Child& c, double timeout_s);

// Where a program is on PATH, or empty.
std::string find_program(const std::string& name);

// An Xvfb server started for this run (1280x720x24), stopped on destruction.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace benchlog
