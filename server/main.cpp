// kovan-services: the online services of Kovan Cycling (players, achievements,
// the leaderboard, cloud saves, device links) over HTTP or HTTPS. See
// docs/services-api.md for the API and --help for the flags.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/Catalog.h"
#include "server/Clock.h"
#include "server/Options.h"
#include "server/ScoreVerifier.h"
#include "server/ServerLog.h"
#include "server/ServiceServer.h"
#include "server/StoreOpener.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "kovan-services: %s\n", why.c_str());
  return 1;
}

// The game's content: the source tree's when it is there, else the installed one.
std::filesystem::path default_content() {
  const std::filesystem::path source = KCS_SOURCE_CONTENT;
  std::error_code ec;
  return std::filesystem::exists(source / "scenes", ec) ? source : std::filesystem::path(KCS_INSTALL_CONTENT);
}

// Stops the server on SIGINT, SIGTERM or SIGHUP (blocked in every thread, waited for here).
void watch_signals(kcs::ServiceServer& server, kcs::ServerLog& log) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, &server, &log] {
    int sig = 0;
    sigwait(&set, &sig);
    log.line("stopping on signal " + std::to_string(sig));
    server.stop();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  kcs::Options options;
  std::string error;
  if (!kcs::Options::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) return fail(error);
  if (options.help) return std::fputs(kcs::Options::usage().c_str(), stdout), 0;
  if (options.version) return std::printf("kovan-services %s\n", KCS_VERSION), 0;
  signal(SIGPIPE, SIG_IGN);
  const std::filesystem::path content = options.content_dir.empty() ? default_content() : options.content_dir;
  kcs::Catalog catalog;
  if (!catalog.load(options.catalog.empty() ? content / "config" / "identifiers.json" : options.catalog, error))
    return fail(error);
  kcs::Clock clock;
  const auto store =
      kcs::StoreOpener::open(options.database, options.data_dir,
                             static_cast<std::size_t>(options.threads + options.verify_threads), clock, error);
  if (!store) return fail(error);
  kcs::ServerLog log;
  kcs::ScoreVerifier verifier(*store, content, clock, log, kcs::ScoreVerifier::settings_of(options));
  if (options.verify_threads > 0 && !verifier.start(error)) return fail(error);
  kcs::ServiceServer server(options, *store, catalog, clock, log, options.verify_threads > 0 ? &verifier : nullptr);
  if (!server.ready(error)) return fail(error);
  const int port = server.bind();
  if (port < 0)
    return fail("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                ": the port is in use or the address is not this machine's");
  watch_signals(server, log);
  std::printf("kovan-services %s listening on %s://%s:%d (%s)\n", KCS_VERSION, server.scheme(), options.host.c_str(),
              port, store->kind().c_str());
  std::fflush(stdout);
  const bool served = server.run();
  verifier.stop();
  if (!served) return fail("the server stopped unexpectedly");
  return 0;
}
