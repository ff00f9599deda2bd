// PgCluster: a throwaway PostgreSQL cluster for a test: made with initdb in a
// temporary folder, started with pg_ctl on a free loopback port, removed at
// the end. As root the binaries run as the "postgres" user (PostgreSQL refuses
// root). Each database() is a fresh, empty database of the cluster.
#pragma once

#include <sys/socket.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test {

class PgCluster {
 public:
  // Where PostgreSQL's programs are, or "" when they are not installed.
  static std::string bin_dir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* v : {"17", "16", "15", "14", "13"}) {
      const fs::path dir = fs::path("/usr/lib/postgresql") / v / "bin";
      if (fs::exists(dir / "initdb", ec) && fs::exists(dir / "pg_ctl", ec)) return dir.string();
    }
    return {};
  }

  PgCluster() {
    bin_ = bin_dir();
    if (bin_.empty()) {
      why_ = "PostgreSQL is not installed (Debian package postgresql)";
      return;
    }
    char tmpl[] = "/tmp/kcs-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      why_ = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) {
        why_ = "running as root and there is no postgres user to run PostgreSQL as";
        return;
      }
      if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        why_ = "cannot hand the folder to postgres";
        return;
      }
      as_ = "runuser -u postgres -- ";
    }
    port_ = free_port();
    const std::string data = dir_ + "/data";
    if (!sh(bin_ + "/initdb -D " + data + " -A trust -U kcs --no-sync -E UTF8 >" + dir_ + "/initdb.log 2>&1")) {
      why_ = "initdb failed (" + dir_ + "/initdb.log)";
      return;
    }
    const std::string opts = "-p " + std::to_string(port_) + " -k " + dir_ +
                             " -c listen_addresses=127.0.0.1 -c fsync=on -c max_connections=200";
    if (!sh(bin_ + "/pg_ctl -D " + data + " -l " + dir_ + "/server.log -w -t 30 -o '" + opts + "' start >/dev/null")) {
      why_ = "pg_ctl start failed (" + dir_ + "/server.log)";
      return;
    }
    started_ = true;
  }

  ~PgCluster() {
    if (started_) sh(bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  bool ok() const { return started_; }
  const std::string& why() const { return why_; }
  // The URL of the cluster's maintenance database.
  std::string url(const std::string& db = "postgres") const {
    return "postgresql://kcs@127.0.0.1:" + std::to_string(port_) + "/" + db;
  }
  // A new empty database's URL, or "" when it cannot be made.
  std::string database() {
    const std::string name = "t" + std::to_string(++made_);
    const std::string psql = bin_ + "/psql -q -h 127.0.0.1 -p " + std::to_string(port_) + " -U kcs -d postgres";
    return sh(psql + " -c 'CREATE DATABASE " + name + "' >/dev/null 2>&1") ? url(name) : std::string();
  }

 private:
  static int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    return port;
  }
  bool sh(const std::string& cmd) const { return std::system((as_ + cmd).c_str()) == 0; }

  std::string bin_, dir_, as_, why_;
  int port_ = 0, made_ = 0;
  bool started_ = false;
};

}  // namespace test
