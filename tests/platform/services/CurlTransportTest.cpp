// The online client on a machine without libcurl: the transport answers every
// request as a server that cannot be reached, the game plays offline with the
// player's reports kept in the outbox, and the log says why once.
#include "platform/services/net/CurlTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/net/NetGameServicesClient.h"
#include "platform/services/net/ServicesAccount.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

constexpr const char* missing_library = "libkc-no-such-curl.so.4";
// Nothing listens there, and with no libcurl nothing is sent anyway.
constexpr const char* server = "http://127.0.0.1:9";

std::size_t lines_naming_libcurl(const eng::Log& log) {
  const auto lines = log.all();
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const eng::Log::Line& l) {
    return l.text.find("libcurl") != std::string::npos;
  }));
}

}  // namespace

TEST(CurlTransport, WithoutLibcurlEveryRequestIsAnsweredAsUnreachableInOrder) {
  eng::MainQueue queue;
  eng::CurlTransport transport(server, queue, missing_library);
  std::vector<std::string> answered;
  std::optional<eng::HttpAnswer> last;
  for (const char* path : {"/v1/health", "/v1/players", "/v1/save"})
    transport.send({"GET", path, "", "", ""}, [&, path](eng::HttpAnswer a) {
      answered.push_back(path);
      last = std::move(a);
    });
  EXPECT_TRUE(answered.empty());  // never inside send
  for (int i = 0; i < 400 && answered.size() < 3; ++i) {
    queue.drain();
    if (answered.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(answered, (std::vector<std::string>{"/v1/health", "/v1/players", "/v1/save"}));
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->reached());
  EXPECT_NE(last->failure.find("libcurl cannot be loaded"), std::string::npos) << last->failure;
  EXPECT_NE(last->failure.find(missing_library), std::string::npos) << last->failure;
  EXPECT_EQ(transport.in_flight(), 0u);
}

TEST(CurlTransport, WithoutLibcurlTheClientPlaysOfflineAndSaysSoOnce) {
  TempContent dirs;
  eng::Log log;
  eng::SettingsStore store(dirs.data(), log);
  eng::MainQueue queue;
  {
    // A player who signed in on this device before: the kept token signs in offline.
    eng::ServicesAccount account(dirs.data(), server, log);
    account.load();
    ASSERT_TRUE(account.set_player({"p-1", "Rider", "kept-token"}));
  }
  const eng::ServicesConfig config =
      eng::load_services_config(std::filesystem::path(KC_SOURCE_CONTENT_DIR) / "config", log);
  eng::NetGameServicesClient client(config, eng::NetGameServicesClient::Options{server, dirs.data(), {}, ""}, store,
                                    queue, log, std::make_unique<eng::CurlTransport>(server, queue, missing_library));
  client.initialize({});
  client.activate();
  std::optional<bool> signed_in;
  client.authenticate([&](bool ok) { signed_in = ok; });
  EXPECT_TRUE(client.settle(10));
  const std::string champ = config.game_services.ids.at("achievement_kovan_the_champ");
  std::optional<bool> reported;
  client.report_progress(champ, 100.0, [&](bool ok) { reported = ok; });
  // Minutes of play: the outbox is tried again and again.
  for (int round = 0; round < 5; ++round) {
    client.tick(eng::NetGameServicesClient::last_retry_seconds);
    EXPECT_TRUE(client.settle(10));
  }
  EXPECT_EQ(signed_in, std::optional<bool>(true));
  EXPECT_TRUE(client.is_authenticated());
  EXPECT_FALSE(client.online());
  EXPECT_FALSE(reported.has_value());  // waiting for the server, not refused
  const auto& waiting = client.outbox().entries();
  EXPECT_EQ(std::count_if(waiting.begin(), waiting.end(), [](const auto& e) { return e.kind == "achievement"; }), 1);
  EXPECT_EQ(lines_naming_libcurl(log), 1u);
  EXPECT_TRUE(log.contains(
      "GameServices: the server cannot be reached (libcurl cannot be loaded: " + std::string(missing_library) +
      ": cannot open shared object file: No such file or directory; the game plays offline); "
      "reports wait in the outbox"));
  client.stop();
}

}  // namespace test
