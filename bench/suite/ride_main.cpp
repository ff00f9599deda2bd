// kc-bench-ride FRAMES SKIP [DRAW_LOG]: the suite's rendered ride (RideBench)
// in a program of its own, linked to the game's parts only: the suite itself
// also links the online server's (SQLite, PostgreSQL's client, an HTTP server,
// OpenSSL, Kerberos, LDAP, ...), some 7 MB of memory that the game never maps
// and that the ride's peak memory would count.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "bench/suite/RideBench.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: kc-bench-ride FRAMES SKIP [DRAW_LOG]\n", stderr);
    return 2;
  }
  const int code = benchlog::ride_child(std::atol(argv[1]), std::atol(argv[2]), argc > 3 ? argv[3] : "");
  SDL_Quit();
  return code;
}
