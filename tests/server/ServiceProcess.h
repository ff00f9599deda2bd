// ServiceProcess: the kovan-services program started by a test on a free
// loopback port (it prints the port it got), killed with SIGKILL or stopped.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace test {

class ServiceProcess {
 public:
  // Starts the program with `args` after its path and waits (up to 20 s) for
  // its "listening on" line; port() is 0 when it did not come.
  explicit ServiceProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all = {KCS_SERVICES_BINARY, "--listen", "127.0.0.1:0", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
    if (pid_ > 0) read_port();
  }
  ~ServiceProcess() {
    kill_now();
    if (fd_ >= 0) ::close(fd_);
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int port() const { return port_; }
  const std::string& output() const { return out_; }

  void kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  void read_port() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::regex listening("listening on https?://[^ ]+:([0-9]+)");
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      out_.append(buf, static_cast<std::size_t>(n));
      std::smatch m;
      if (std::regex_search(out_, m, listening)) {
        port_ = std::stoi(m[1]);
        return;
      }
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1, port_ = 0;
  std::string out_;
};

}  // namespace test
