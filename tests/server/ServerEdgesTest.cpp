// kovan-services at its edges, in process: rate limits, CORS, the --web
// folder's files and headers, HTTPS; and its small rules (names' characters,
// link codes, weeks, token buckets) on their own.
#include <gtest/gtest.h>

#include <fstream>

#include "server/Clock.h"
#include "server/LinkRoutes.h"
#include "server/NameRules.h"
#include "server/RequestGate.h"
#include "server/Secrets.h"
#include "server/StaticFiles.h"
#include "server/TokenBucketLimiter.h"
#include "tests/server/ServerHarness.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ApiClient;
using test::Backend;
using test::ServerHarness;

// How many requests of `send` pass before the first 429 (which is kept in `refused`).
template <class Send>
int passed_before_429(Send send, Answer& refused, int most = 40) {
  for (int i = 0; i < most; ++i) {
    const Answer a = send();
    // The comma stores the refusing answer first and then returns i, which counts only the
    // requests before it: a first 429 at i = 10 means ten passed.
    if (a.status == 429) return refused = a, i;
  }
  // Without any 429 the count is `most`, by default 40, well above the upper bounds the callers
  // expect, and `refused` keeps its default status 0.
  return most;
}

TEST(ServerEdges, OverATokensBudgetAnswers429WithRetryAfter) {
  kcs::Options o = ServerHarness::quiet_options();
  // The rate is per minute, so 60 refills one request a second. The address rate stays at the 0
  // that quiet_options sets, which turns that limit off and leaves the token's budget as the only
  // one at work.
  o.rate_per_token = 60;  // a burst of 10
  ServerHarness server(Backend::sqlite, o);
  KCS_START(server);
  ApiClient c = server.client();
  const std::string token = c.sign_up(), other = c.sign_up();
  Answer refused;
  // The burst, give or take what refills (one a second) while the requests run.
  const int passed = passed_before_429([&] { return c.get("/v1/players/me", token); }, refused);
  EXPECT_GE(passed, 10);
  EXPECT_LE(passed, 11);
  // header() returns an empty string for a missing header and stoi throws on that, so an answer
  // without Retry-After fails the test too.
  EXPECT_GE(std::stoi(refused.header("Retry-After")), 1);
  EXPECT_EQ(refused.body["error"], "too many requests");
  EXPECT_EQ(c.get("/v1/players/me", other).status, 200);  // each token has its own budget
}

TEST(ServerEdges, OverAnAddresssBudgetAnswers429AndNewTokensCostMore) {
  kcs::Options o = ServerHarness::quiet_options();
  o.rate_per_address = 120;  // a burst of 20
  ServerHarness server(Backend::sqlite, o);
  KCS_START(server);
  ApiClient c = server.client();
  // This has to succeed before the counting starts: the sign-up's cost is what brings the 20 down
  // to the 10 checked below.
  ASSERT_FALSE(c.sign_up().empty());  // 10 of the 20
  Answer refused;
  // No token is sent, so these requests can only count against the address.
  const int passed =
      passed_before_429([&] { return c.get(std::string("/v1/leaderboards/") + test::board_id()); }, refused);
  EXPECT_GE(passed, 10);  // the burst less the sign-up's 10, give or take two a second of refill
  EXPECT_LE(passed, 12);
  EXPECT_GE(std::stoi(refused.header("Retry-After")), 1);
  // The explicit std::string picks the overload of post that takes a raw body; a bare literal
  // would convert equally well to json and be ambiguous.
  EXPECT_EQ(c.post("/v1/players", std::string("{}")).status, 429);
  EXPECT_EQ(c.get("/v1/health").status, 200);  // health stays open for monitoring
}

TEST(ServerEdges, OnlyConfiguredOriginsGetCors) {
  kcs::Options o = ServerHarness::quiet_options();
  o.allow_origins = {"https://play.example"};
  ServerHarness server(Backend::sqlite, o);
  KCS_START(server);
  // A plain httplib client, because ApiClient has no OPTIONS call.
  httplib::Client c("127.0.0.1", server.port());
  auto r = c.Get("/v1/health", {{"Origin", "https://play.example"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
  // A foreign origin is turned away by leaving the header out: the browser then keeps the answer
  // from the page. The status is not checked here.
  r = c.Get("/v1/health", {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
  // This is the preflight a browser sends before a cross-origin PUT. If-Match is not among the
  // headers a page may send freely, so unless the answer lists it the browser would never send a
  // save that carries it.
  r = c.Options("/v1/save", {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "PUT"}});
  EXPECT_EQ(r->status, 204);
  EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("If-Match"), std::string::npos);
  r = c.Options("/v1/save", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(r->status, 403);
  EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
}

// Each test gets its own fresh folder. The files' contents all differ, so a body alone tells which
// file was served.
class WebFolder : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/kcs-web-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir_ = tmpl;
    write("index.html", "<html>page</html>");
    // The length is needed because the data begins with a NUL byte; built from the bare literal,
    // the string would be empty.
    write("game.wasm", std::string("\0asm", 4));
    write("game.js", "plain");
    // Plain words instead of real gzip or brotli data: the siblings are expected to arrive byte
    // for byte as they lie on disk.
    write("game.js.gz", "gzipped");
    write("game.js.br", "brotli");
    write("sub/only.css", "css");
    // The `..` puts this file beside the served folder, as bait for the path tests, and the
    // process id keeps parallel runs apart.
    write("../kcs-secret-" + std::to_string(::getpid()), "secret");
  }
  void TearDown() override {
    // The bait lies outside dir_, so remove_all below would not reach it.
    std::filesystem::remove(std::filesystem::path(dir_).parent_path() / ("kcs-secret-" + std::to_string(::getpid())));
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) {
    const auto p = std::filesystem::path(dir_) / name;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // request reads it. An existing file is replaced.
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string dir_;
};

TEST_F(WebFolder, ServesFilesWithIsolationHeadersTypesAndPrecompressedSiblings) {
  kcs::Options o = ServerHarness::quiet_options();
  o.web = dir_;
  ServerHarness server(Backend::sqlite, o);
  KCS_START(server);
  httplib::Client c("127.0.0.1", server.port());
  // The bodies marked gzip or br are not really compressed, so the client must not try to unpack
  // them.
  c.set_decompress(false);
  struct Case {
    std::string path, accept, body, type, encoding;
  };
  // An empty encoding means no Content-Encoding header. game.wasm has no siblings and goes out
  // plain whatever the client accepts; brotli wins over gzip even when listed last; q=0 rules a
  // coding out. The type is that of the file asked for, not of its .gz or .br sibling.
  const std::vector<Case> cases = {
      {"/", "", "<html>page</html>", "text/html; charset=utf-8", ""},
      {"/game.wasm", "gzip, br", std::string("\0asm", 4), "application/wasm", ""},
      {"/game.js", "", "plain", "text/javascript; charset=utf-8", ""},
      {"/game.js", "gzip", "gzipped", "text/javascript; charset=utf-8", "gzip"},
      {"/game.js", "gzip, deflate, br", "brotli", "text/javascript; charset=utf-8", "br"},
      {"/game.js", "br;q=0, gzip", "gzipped", "text/javascript; charset=utf-8", "gzip"},
      {"/sub/only.css", "gzip", "css", "text/css; charset=utf-8", ""},
  };
  for (const Case& k : cases) {
    httplib::Headers h;
    if (!k.accept.empty()) h.emplace("Accept-Encoding", k.accept);
    const auto r = c.Get(k.path.c_str(), h);
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, 200) << k.path;
    EXPECT_EQ(r->body, k.body) << k.path << " " << k.accept;
    EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.path;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), k.encoding) << k.path << " " << k.accept;
    // Browsers need this header and the next together to treat a page as cross-origin isolated,
    // which SharedArrayBuffer depends on.
    EXPECT_EQ(r->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(r->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
  }
  for (const std::string& bad : std::vector<std::string>{"/missing.js", "/../kcs-secret-" + std::to_string(::getpid()),
                                                         "/sub/../../kcs-secret-" + std::to_string(::getpid()),
                                                         "/%2e%2e/etc/passwd", "/v1/unknown"}) {
    const auto r = c.Get(bad.c_str());
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(r->status, 404) << bad;
    // The bait's name holds this word as well as its content, so an answer that echoed the path
    // would fail too.
    EXPECT_EQ(r->body.find("secret"), std::string::npos);
  }
}

// A browser asking again for a copy it holds (If-None-Match) gets "not
// modified" with no body; a copy of another coding, or of a file changed
// since, comes whole.
TEST_F(WebFolder, AnswersACopyTheBrowserHoldsWithNotModified) {
  kcs::Options o = ServerHarness::quiet_options();
  o.web = dir_;
  ServerHarness server(Backend::sqlite, o);
  KCS_START(server);
  httplib::Client c("127.0.0.1", server.port());
  c.set_decompress(false);
  // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda must return a
  // string.
  const auto tag_of = [&](const std::string& accept) {
    const auto r = c.Get("/game.js", {{"Accept-Encoding", accept}});
    EXPECT_TRUE(r && r->status == 200);
    return r ? r->get_header_value("ETag") : std::string();
  };
  const std::string plain = tag_of("identity"), gzip = tag_of("gzip"), brotli = tag_of("br");
  EXPECT_FALSE(plain.empty());
  // Codings need tags of their own, or a browser holding one could be told that its copy stands
  // for another.
  EXPECT_NE(plain, gzip);
  EXPECT_NE(gzip, brotli);
  struct Case {
    std::string accept, if_none_match;
    int status;
    std::string body;
  };
  // A match may stand anywhere in a list, carry the weak prefix W/, or be `*`, which fits any
  // existing file.
  const std::vector<Case> cases = {
      {"gzip", gzip, 304, ""},
      {"gzip", "\"other\", W/" + gzip, 304, ""},
      {"gzip", "*", 304, ""},
      {"br", gzip, 200, "brotli"},  // the browser holds the gzip copy, takes brotli now
      {"identity", "\"other\"", 200, "plain"},
  };
  for (const Case& k : cases) {
    const auto r = c.Get("/game.js", {{"Accept-Encoding", k.accept}, {"If-None-Match", k.if_none_match}});
    ASSERT_TRUE(r) << k.if_none_match;
    EXPECT_EQ(r->status, k.status) << k.accept << " " << k.if_none_match;
    EXPECT_EQ(r->body, k.body) << k.accept << " " << k.if_none_match;
    EXPECT_EQ(r->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
  }
  // The server is still running and must notice the change by itself. The new text also differs in
  // length, so the change shows even if both writes fall within one tick of the file clock.
  write("game.js.gz", "gzipped again, longer");
  const auto r = c.Get("/game.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", gzip}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "gzipped again, longer");
}

TEST(ServerEdges, ServesHttpsWithTheGivenCertificate) {
  char tmpl[] = "/tmp/kcs-tls-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  const std::string dir = tmpl;
  // The -nodes option leaves the key without a passphrase, so loading it needs no prompt.
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + dir +
                          "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
  // Any failure of the command skips the test, and the folder goes first because GTEST_SKIP
  // returns at once.
  if (std::system(cmd.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "the openssl program is not installed (Debian package openssl)";
  }
  kcs::Options o = ServerHarness::quiet_options();
  o.cert = dir + "/cert.pem";
  o.key = dir + "/key.pem";
  {
    ServerHarness server(Backend::sqlite, o);
    KCS_START(server);
    httplib::SSLClient c("127.0.0.1", server.port());
    // The certificate is self-signed, so verification would end the handshake.
    c.enable_server_certificate_verification(false);
    const auto r = c.Post("/v1/players", "{}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    httplib::Client plain("127.0.0.1", server.port());
    plain.set_read_timeout(2);
    const auto p = plain.Get("/v1/health");
    // No answer at all and an answer other than 200 both pass; the short timeout above bounds the
    // wait.
    EXPECT_TRUE(!p || p->status != 200);  // plain HTTP is not answered on the HTTPS port
  }
  kcs::Options missing = o;
  missing.key = dir + "/absent.pem";
  // The constructor does not throw but leaves the reason in why(). KCS_START is not used, since
  // this server is meant not to start.
  ServerHarness refused(Backend::sqlite, missing);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.why().find("certificate"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(ServerRules, NamesCharactersAndLengths) {
  EXPECT_FALSE(kcs::NameRules::problem("Rider 4821"));
  // Length counts characters, not bytes: 8 + 1 + 15 = 24, although the euro sign's three bytes
  // make it 26 bytes long.
  EXPECT_FALSE(kcs::NameRules::problem(std::string(8, 'a') + "\xe2\x82\xac" + std::string(15, 'b')));  // 24 with €
  EXPECT_TRUE(kcs::NameRules::problem(std::string(9, 'a') + "\xe2\x82\xac" + std::string(15, 'b')));   // 25
  // The first two bytes of the three-byte euro sign, cut short.
  EXPECT_TRUE(kcs::NameRules::problem("truncated\xe2\x82"));
  // These bytes would decode to U+110000.
  EXPECT_TRUE(kcs::NameRules::problem("\xf4\x90\x80\x80"));  // past U+10FFFF
  // Well-formed UTF-8 for U+FFFE, which Unicode reserves as a noncharacter.
  EXPECT_TRUE(kcs::NameRules::problem("nonchar\xef\xbf\xbe"));
  EXPECT_EQ(kcs::NameRules::generated(4821), "Rider 4821");
}

TEST(ServerRules, LinkCodesReadWithoutCaseOrDashesAndOnlyFromTheAlphabet) {
  EXPECT_EQ(kcs::LinkRoutes::normalized("7kq4-mx2p"), "7KQ4MX2P");
  EXPECT_EQ(kcs::LinkRoutes::normalized("7KQ4MX2P"), "7KQ4MX2P");
  // Seven characters, nine, an O, a 1, nothing, and eight dashes, which have the right length only
  // until the dashes are dropped.
  for (const std::string bad : {"7KQ4-MX2", "7KQ4-MX2PP", "7KQ4-MX2O", "7KQ4-MX21", "", "--------"})
    EXPECT_FALSE(kcs::LinkRoutes::normalized(bad)) << bad;
  // Ties the two sides together: whatever is drawn from the alphabet must be readable again.
  const auto code = kcs::Secrets::random_text(8, kcs::LinkRoutes::alphabet);
  ASSERT_TRUE(code);
  EXPECT_TRUE(kcs::LinkRoutes::normalized(*code));
}

TEST(ServerRules, WeeksStartOnMondayAtMidnightUtc) {
  const std::int64_t s = kcs::Clock::second_us;
  // 2026-11-04 (a Wednesday) 15:30 UTC -> Monday 2026-11-02.
  EXPECT_EQ(kcs::Clock::iso(kcs::Clock::week_start(1793892600 * s)), "2026-11-02T00:00:00.000Z");
  EXPECT_EQ(kcs::Clock::week_start(1793577600 * s), 1793577600 * s);  // Monday midnight is its own week's start
  // One microsecond before Monday midnight is still Sunday, 1 November, whose week began on 26
  // October.
  EXPECT_EQ(kcs::Clock::iso(kcs::Clock::week_start(1793577600 * s - 1)), "2026-10-26T00:00:00.000Z");
  // Times before 1970 round down, not towards zero: -1 microsecond is 23:59:59.999999 of the day
  // before, cut to milliseconds.
  EXPECT_EQ(kcs::Clock::iso(-1), "1969-12-31T23:59:59.999Z");
}

TEST(ServerRules, SecretsAreFreshAndComparedWhole) {
  const auto a = kcs::Secrets::random_hex(32), b = kcs::Secrets::random_hex(32);
  ASSERT_TRUE(a && b);
  // 32 random bytes give two hex digits each.
  EXPECT_EQ(a->size(), 64u);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(kcs::Secrets::sha256_hex("abc"), "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212");
  EXPECT_TRUE(kcs::Secrets::equal("abc", "abc"));
  EXPECT_FALSE(kcs::Secrets::equal("abc", "abd"));
  // A matching prefix is not enough; the lengths must agree too.
  EXPECT_FALSE(kcs::Secrets::equal("abc", "abcd"));
}

TEST(ServerRules, LogLinesShowNoLinkCodeAndStayOneLine) {
  EXPECT_EQ(kcs::RequestGate::loggable_path("/v1/link/7KQ4-MX2P"), "/v1/link/{code}");
  EXPECT_EQ(kcs::RequestGate::loggable_path("/v1/link"), "/v1/link");
  // Each line break becomes a question mark, so a path cannot start a second log line.
  EXPECT_EQ(kcs::RequestGate::loggable_path("/a\nb\r"), "/a?b?");
}

}  // namespace
