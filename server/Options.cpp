/*
 * Reads the command line into Options. Flags without a value are handled in parse() itself; those
 * with one are looked up in the table of valued(), whose setter checks the text and stores it.
 * Settings that are not named keep their initial values, and parsing stops at the first argument
 * that does not read. To add a flag with a value, add a setter and a line in usage().
 */
#include "server/Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace kcs {

namespace {
// Accepts text only if all of it is one number in the range, so "60s", an empty text and a leading
// space are refused. NaN fails both comparisons and is refused too. out may already hold the
// number when the range test fails.
bool number(const std::string& text, double low, double high, double& out) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= low && out <= high;
}

bool host_port(const std::string& text, Options& o) {
  // The last colon splits the text, so the colons inside an IPv6 address stay with the host:
  // "[::1]:8787" gives "[::1]" and 8787. A text that starts with its only colon has no host and is
  // refused.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  double port = 0;
  // The port is read as a double, so the comparison with its whole part is needed to refuse 80.5.
  // Port 0 passes.
  if (!number(text.substr(colon + 1), 0, 65535, port) || port != static_cast<int>(port)) return false;
  o.host = text.substr(0, colon);
  // The brackets only mark off the address in the argument; o.host gets "::1" without them.
  if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']') o.host = o.host.substr(1, o.host.size() - 2);
  o.port = static_cast<int>(port);
  return true;
}

using Setter = std::function<bool(Options&, const std::string&)>;

// Built once, on the first call. Each setter stores the value and returns whether it was
// acceptable; in the path and text setters the comma operator assigns first and then tests for an
// empty value. A repeated flag overwrites the earlier value, except --allow-origin, which adds to
// a list.
const std::map<std::string, Setter>& valued() {
  static const std::map<std::string, Setter> flags = {
      {"--listen", [](Options& o, const std::string& v) { return host_port(v, o); }},
      {"--data-dir", [](Options& o, const std::string& v) { return o.data_dir = v, !v.empty(); }},
      {"--database", [](Options& o, const std::string& v) { return o.database = v, !v.empty(); }},
      {"--cert", [](Options& o, const std::string& v) { return o.cert = v, !v.empty(); }},
      {"--key", [](Options& o, const std::string& v) { return o.key = v, !v.empty(); }},
      {"--web", [](Options& o, const std::string& v) { return o.web = v, !v.empty(); }},
      {"--catalog", [](Options& o, const std::string& v) { return o.catalog = v, !v.empty(); }},
      {"--allow-origin", [](Options& o, const std::string& v) { return o.allow_origins.push_back(v), !v.empty(); }},
      {"--rate-per-address", [](Options& o, const std::string& v) { return number(v, 0, 1e9, o.rate_per_address); }},
      {"--rate-per-token", [](Options& o, const std::string& v) { return number(v, 0, 1e9, o.rate_per_token); }},
      {"--content-dir", [](Options& o, const std::string& v) { return o.content_dir = v, !v.empty(); }},
      {"--verify-threads",
       [](Options& o, const std::string& v) {
         double n = 0;
         // The range test runs first, so the cast to int only sees 0 to 256. The comparison both
         // stores the whole part and refuses a fraction: 2.5 is stored as 2, which differs from
         // 2.5.
         return number(v, 0, 256, n) && n == (o.verify_threads = static_cast<int>(n));
       }},
      {"--verify-lease", [](Options& o, const std::string& v) { return number(v, 1, 86400, o.verify_lease_s); }},
      {"--verify-cpu", [](Options& o, const std::string& v) { return number(v, 0.01, 3600, o.verify_cpu_s); }},
      {"--longest-ride", [](Options& o, const std::string& v) { return number(v, 0.1, 1440, o.longest_ride_min); }},
      {"--save-grace", [](Options& o, const std::string& v) { return number(v, 0, 86400, o.save_grace_s); }},
      {"--threads",
       [](Options& o, const std::string& v) {
         double n = 0;
         // Works like --verify-threads, but the least is 1.
         return number(v, 1, 256, n) && n == (o.threads = static_cast<int>(n));
       }},
  };
  return flags;
}
}  // namespace

// args must not include the program's name, which would be refused as an unknown argument. On
// false, out may hold the settings read so far. --help and --version only set a flag, so the
// arguments after them are still checked.
bool Options::parse(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--quiet") {
      out.quiet = true;
    } else if (auto it = valued().find(a); it != valued().end()) {
      if (i + 1 >= args.size()) return error = a + " needs a value", false;
      // ++i consumes the value, whatever it looks like: after --web, the text "--quiet" is taken
      // as a folder and not as a flag.
      if (!it->second(out, args[++i])) return error = "bad value for " + a + ": \"" + args[i] + "\"", false;
    } else {
      return error = "unknown argument \"" + a + "\" (see --help)", false;
    }
  }
  // Tested after the loop because the two may come in either order; one without the other is
  // refused.
  if (out.cert.empty() != out.key.empty()) return error = "--cert and --key go together", false;
  return true;
}

// The defaults are written out by hand here, so a changed initial value in Options needs the same
// change in this text.
std::string Options::usage() {
  return "usage: kovan-services [options]\n"
         "The online services of Kovan Cycling: players, achievements, the leaderboard, cloud saves.\n"
         "  --listen HOST:PORT       where to listen (default 127.0.0.1:8787; port 0 picks a free one)\n"
         "  --data-dir DIR           the server's data folder (default ./services-data)\n"
         "  --database URL           postgresql://... to share one database between processes, or\n"
         "                           sqlite:PATH (default: services.sqlite3 in the data folder)\n"
         "  --cert FILE --key FILE   serve HTTPS with this certificate and private key (PEM)\n"
         "  --web DIR                also serve the files of DIR (the game's page) from the same origin\n"
         "  --catalog FILE           the game's identifiers (default: the game's content/config/identifiers.json)\n"
         "  --allow-origin ORIGIN    let pages of ORIGIN call the API (CORS); may be repeated\n"
         "  --rate-per-address N     requests a minute from one address (default 600; 0: no limit)\n"
         "  --rate-per-token N       requests a minute with one token (default 300; 0: no limit)\n"
         "  --threads N              requests served at once (default 16)\n"
         "  --content-dir DIR        the game's content, whose rides are replayed (default: the game's own)\n"
         "  --verify-threads N       threads replaying rides to verify scores (default 2; 0: none here)\n"
         "  --verify-lease S         seconds a process holds a score it verifies before others may\n"
         "                           take it (default 60)\n"
         "  --verify-cpu S           CPU seconds one replay may use (default 10)\n"
         "  --longest-ride M         minutes of the longest recording accepted (default 120)\n"
         "  --save-grace S           seconds a score waits for the cloud save that shows its upgrades\n"
         "                           and coins (default 60)\n"
         "  --quiet                  no log line per request\n"
         "  --version                print the version\n"
         "  --help                   print this\n";
}

}  // namespace kcs
