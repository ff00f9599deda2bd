// The game against its own server (kovan-services on a free loopback port,
// SQLite): the headless game signs in, rides, posts its distance with the
// ride's recording, the server replays the ride and counts it, the game reads
// the board, links a second data folder that then holds the first one's progress;
// scores made with the server stopped arrive once it is back, each once; two
// devices of one player that earned and spent apart end with the same,
// right, balance; achievements unlock and count steps on the server; the
// client asks after each pending score until the server's verdict and shows
// it, in this session or the next.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/OnlineServices.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/services/CloudSaveRule.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/net/NetGameServicesClient.h"
#include "platform/store/SettingsStore.h"
#include "tests/server/RecordedRide.h"
#include "tests/server/ServiceProcess.h"
#include "tests/support/LogAndFiles.h"
#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The server with its data folder; restart() brings it back on the same port.
// While it is away the port stays bound by the test, not listening: a
// connection is refused there, and no server another test starts takes it.
class Server {
 public:
  explicit Server(const fs::path& data) : data_(data) { start("0"); }
  ~Server() { release(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  void stop() {
    process_.reset();
    hold();
  }
  void restart() {
    release();
    start(std::to_string(port_));
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void start(const std::string& port) {
    process_.reset();
    process_.emplace(std::vector<std::string>{"--data-dir", data_.string(), "--listen", "127.0.0.1:" + port,
                                              "--rate-per-address", "0", "--rate-per-token", "0"});
    port_ = process_->port();
  }
  void hold() {
    held_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(held_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port_));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(held_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) release();
  }
  void release() {
    if (held_ >= 0) ::close(held_);
    held_ = -1;
  }
  fs::path data_;
  std::optional<ServiceProcess> process_;
  int port_ = 0;
  int held_ = -1;
};

// One request from the test itself, through the game's own transport.
json http(const std::string& url, const std::string& method, const std::string& path, const std::string& body = "",
          const std::string& token = "", int* status = nullptr) {
  eng::MainQueue queue;
  auto transport = eng::make_http_transport(url, queue);
  std::optional<eng::HttpAnswer> got;
  transport->send({method, path, body, token, ""}, [&](eng::HttpAnswer a) { got = std::move(a); });
  for (int i = 0; i < 2000 && !got; ++i) {
    queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (status) *status = got ? got->status : -1;
  if (!got) return nullptr;
  return json::parse(got->body, nullptr, false);
}

json account(const fs::path& data) {
  std::ifstream in(data / "services_account.json");
  return json::parse(in, nullptr, false);
}

std::string token_of(const fs::path& data, const std::string& url) {
  return account(data)["accounts"][url]["token"].get<std::string>();
}

// A ride from the home screen as a player rides it, so that the server's
// replay counts it: no jump, a crash at the first obstacle (some 30 s in),
// no continue, home.
const char* ride =
    "click select_lvl.play\nuntil scene \"1\" 30\nwait 20\nuntil state.Coin_Genrator.deadValue 1 60\nwait 2\n"
    "click Coin_Genrator.noContinue\nuntil objects.GameOverPanel.active true 30\nwait 1\nclick major_distance.home\n"
    "until scene \"Homepage\" 20\n";

GameResult play(const fs::path& data, const std::string& url, const std::string& script,
                const std::string& more_args = "") {
  return run_game("--headless --seed 3 --data-dir " + data.string() + " --services " + url + " " + more_args +
                      " --script -",
                  "set HelpCounter 2\nuntil scene \"Homepage\" 20\nservices settle\n" + script, data);
}

// The server's state of a score the player posted, once it is no longer
// pending (or after 60 s).
std::string settled_state(const std::string& url, const std::string& token, const std::string& id) {
  const std::string path = "/v1/leaderboards/KvC7x2Qm9LrT4pWzB1/scores/" + id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string state = "pending";
  while (state == "pending" && std::chrono::steady_clock::now() < deadline) {
    const json a = http(url, "GET", path, "", token);
    state = a.is_object() ? a.value("state", "") : "";
    if (state == "pending") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return state;
}

json last_dump(const GameResult& r) {
  const auto dumps = r.dumps();
  return dumps.empty() ? json() : dumps.back();
}

}  // namespace

TEST(OnlineServices, RideReachesTheBoardAndTheSaveALinkedDevice) {
  TempContent dirs, other;
  Server server(dirs.content() / "server");
  ASSERT_NE(server.port(), 0);
  const fs::path a = dirs.data(), b = other.data();

  const auto first =
      play(a, server.url(),
           std::string("set stored_coins 120\n") + ride + "services settle\ndump\nservices verdicts\ndump\n");
  ASSERT_EQ(first.code, 0) << first.err;
  const json sent = first.dumps().at(first.dumps().size() - 2)["services"]["scores_posted"];
  ASSERT_EQ(sent.size(), 1u);
  // The server replays the ride before it counts; the client asks until it has.
  EXPECT_TRUE(sent[0]["state"] == "pending" || sent[0]["state"] == "verified") << sent;
  const json posted = last_dump(first)["services"]["scores_posted"];
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["state"], "verified");
  EXPECT_EQ(last_dump(first)["services"]["verdict"]["state"], "verified");
  const int distance = last_dump(first)["settings"]["HighestDistance"];
  EXPECT_GT(distance, 0);
  EXPECT_EQ(posted[0]["score"], distance);
  const std::string token = token_of(a, server.url());
  // The post again with its key answers the first post's id.
  const json mine = http(server.url(), "POST", "/v1/leaderboards/KvC7x2Qm9LrT4pWzB1/scores",
                         json{{"score", posted[0]["score"]}, {"key", posted[0]["key"]}}.dump(), token);
  ASSERT_TRUE(mine.is_object());
  EXPECT_EQ(settled_state(server.url(), token, mine["id"]), "verified");

  const auto shown = play(a, server.url(),
                          "click MainMenuManager.ShowLeaderBoardUI\nframes 1\nservices settle\nframes 1\ndump\n"
                          "services link\nservices settle\nframes 1\ndump\n");
  ASSERT_EQ(shown.code, 0) << shown.err;
  const json board = shown.dumps().at(shown.dumps().size() - 2);
  const json s = board["services"];
  EXPECT_EQ(s["online"], "online");
  EXPECT_EQ(s["screen"], "leaderboard");
  for (const char* span : {"all", "week"}) {
    const json& rows = s["board"][span]["rows"];
    ASSERT_EQ(rows.size(), 1u) << span;
    EXPECT_EQ(rows[0], json({{"rank", 1}, {"name", s["player"]["name"]}, {"score", distance}, {"me", true}})) << span;
  }
  EXPECT_TRUE(s["outbox"].empty());
  const std::string code = last_dump(shown)["services"]["link_code"];
  ASSERT_EQ(code.size(), 9u);

  // The secret stays in the data folder, readable by its owner only, and out of every line the game wrote.
  ASSERT_EQ(token.size(), 64u);
  struct stat st {};
  ASSERT_EQ(::stat((a / "services_account.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const GameResult* r : {&first, &shown}) {
    EXPECT_EQ(r->out.find(token), std::string::npos);
    EXPECT_EQ(r->err.find(token), std::string::npos);
  }

  // A second data folder, linked with the code, signs in as the same player and gets the progress.
  other.write("unused", "");
  const auto second = play(b, server.url(), "frames 2\nservices settle\nframes 1\ndump\n", "--link " + code);
  ASSERT_EQ(second.code, 0) << second.err;
  const json d = last_dump(second);
  EXPECT_EQ(d["services"]["player"]["id"], s["player"]["id"]);
  EXPECT_EQ(d["settings"]["stored_coins"], board["settings"]["stored_coins"]);
  EXPECT_EQ(d["settings"]["HighestDistance"], distance);
  EXPECT_FALSE(d["settings"].contains("sound"));  // the sound switch stays on its device
  // The code was single use.
  int status = 0;
  http(server.url(), "POST", "/v1/link/" + code, "", "", &status);
  EXPECT_EQ(status, 404);
}

TEST(OnlineServices, ScoresMadeOfflineArriveOnceWhenTheServerIsBack) {
  TempContent dirs;
  Server server(dirs.content() / "server");
  ASSERT_NE(server.port(), 0);
  const fs::path a = dirs.data();
  ASSERT_EQ(play(a, server.url(), "dump\n").code, 0);  // signed in: the player exists
  const std::string token = token_of(a, server.url());

  server.stop();
  const auto away = play(a, server.url(), std::string(ride) + ride + "services settle 5\ndump\n");
  ASSERT_EQ(away.code, 0) << away.err;
  const json s = last_dump(away)["services"];
  EXPECT_EQ(s["online"], "offline");
  EXPECT_TRUE(s["signed_in"]);  // the kept token signs in with the server away
  std::vector<json> queued;
  std::ifstream outbox_file;
  for (const auto& f : fs::directory_iterator(a))
    if (f.path().filename().string().rfind("services_outbox-", 0) == 0) outbox_file.open(f.path());
  const json outbox = json::parse(outbox_file, nullptr, false);
  for (const auto& e : outbox["entries"])
    if (e["kind"] == "score") queued.push_back(e);
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_NE(queued[0]["key"], queued[1]["key"]);

  server.restart();
  ASSERT_NE(server.port(), 0);
  const auto back = play(a, server.url(), "services settle\nframes 1\ndump\n");
  ASSERT_EQ(back.code, 0) << back.err;
  EXPECT_TRUE(last_dump(back)["services"]["outbox"].empty());
  // Each queued post reached the server once: posted again, it is the same
  // score; and each ride, replayed there, counts.
  for (const auto& e : queued) {
    int status = 0;
    const json again = http(server.url(), "POST", e["path"], e["body"], token, &status);
    EXPECT_EQ(status, 202);
    EXPECT_EQ(again["duplicate"], true) << e.dump();
    EXPECT_EQ(settled_state(server.url(), token, again["id"]), "verified");
  }
  const auto shown =
      play(a, server.url(), "click MainMenuManager.ShowLeaderBoardUI\nframes 1\nservices settle\nframes 1\ndump\n");
  ASSERT_EQ(shown.code, 0) << shown.err;
  const json b = last_dump(shown)["services"];
  const int best = std::max(json::parse(queued[0]["body"].get<std::string>())["score"].get<int>(),
                            json::parse(queued[1]["body"].get<std::string>())["score"].get<int>());
  ASSERT_EQ(b["board"]["all"]["rows"].size(), 1u);
  EXPECT_EQ(b["board"]["all"]["rows"][0]["score"], best);
}

// Two devices of one player driven through the client itself, with the server
// stopped while they play apart.
class Device {
 public:
  Device(const std::string& url, const std::string& link_code = "", std::function<json()> recording = nullptr,
         const fs::path& data = {})
      : data_(data.empty() ? dirs_.data() : data), store_(data_, log_) {
    config_ = eng::load_services_config(fs::path(KC_SOURCE_CONTENT_DIR) / "config", log_);
    client_ = std::make_unique<eng::NetGameServicesClient>(
        config_, eng::NetGameServicesClient::Options{url, data_, cloud_save_rules(), link_code, std::move(recording)},
        store_, queue_, log_);
    client_->initialize({});
    client_->activate();
  }
  ~Device() { client_->stop(); }
  eng::NetGameServicesClient& client() { return *client_; }
  eng::SettingsStore& settings() { return store_; }
  // Half a minute of play, then the exchanges it starts.
  bool sync() {
    client_->tick(1.5);
    client_->tick(eng::NetGameServicesClient::pull_seconds);
    return client_->settle(20);
  }
  std::string token(const std::string& url) { return token_of(data_, url); }
  const eng::ServicesConfig& config() const { return config_; }
  const fs::path& data() const { return data_; }
  eng::Log& log() { return log_; }

 private:
  TempContent dirs_;
  fs::path data_;
  eng::Log log_;
  eng::SettingsStore store_;
  eng::MainQueue queue_;
  eng::ServicesConfig config_;
  std::unique_ptr<eng::NetGameServicesClient> client_;
};

TEST(OnlineServices, TwoDevicesThatPlayedApartMergeTheirCoins) {
  TempContent dirs;
  Server server(dirs.content() / "server");
  ASSERT_NE(server.port(), 0);
  Device a(server.url());
  a.settings().write("stored_coins", 100);
  a.client().authenticate(nullptr);
  ASSERT_TRUE(a.sync());
  ASSERT_TRUE(a.client().is_authenticated());
  a.client().request_link_code();
  ASSERT_TRUE(a.sync());
  const std::string code = a.client().dump()["link_code"];

  Device b(server.url(), code);
  b.settings().write("stored_coins", 50);  // coins this device had before it was linked
  b.client().authenticate(nullptr);
  ASSERT_TRUE(b.sync());
  ASSERT_TRUE(a.sync());
  EXPECT_EQ(b.settings().read("stored_coins"), 150);
  EXPECT_EQ(a.settings().read("stored_coins"), 150);

  server.stop();
  a.settings().write("stored_coins", 180);  // a picks up 30
  b.settings().write("stored_coins", 30);   // b buys an upgrade for 120
  ASSERT_TRUE(a.sync());
  ASSERT_TRUE(b.sync());
  EXPECT_FALSE(a.client().online());

  server.restart();
  ASSERT_NE(server.port(), 0);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(a.sync());
    ASSERT_TRUE(b.sync());
  }
  EXPECT_EQ(a.settings().read("stored_coins"), 60);
  EXPECT_EQ(b.settings().read("stored_coins"), 60);
}

TEST(OnlineServices, AchievementsUnlockAndCountStepsOnTheServer) {
  TempContent dirs;
  Server server(dirs.content() / "server");
  ASSERT_NE(server.port(), 0);
  Device a(server.url());
  a.client().authenticate(nullptr);
  ASSERT_TRUE(a.sync());
  const std::string champ = a.config().game_services.ids.at("achievement_kovan_the_champ");
  const std::string king = a.config().game_services.ids.at("achievement_kovan_the_king_of_kings");
  std::vector<bool> answers;
  for (int frame = 0; frame < 3; ++frame)  // the ride reports every frame while the distance holds
    a.client().report_progress(champ, 100.0, [&](bool ok) { answers.push_back(ok); });
  a.client().increment(king, 3, [&](bool ok) { answers.push_back(ok); });
  a.client().report_progress("KvC7x2Qm9LrT4pWzA9", 100.0, [&](bool ok) { answers.push_back(ok); });
  ASSERT_TRUE(a.sync());
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, false}));

  const json got = http(server.url(), "GET", "/v1/achievements", "", a.token(server.url()));
  for (const auto& x : got["achievements"]) {
    if (x["id"] == champ) {
      EXPECT_TRUE(x["unlocked"]);
    }
    if (x["id"] == king) {
      EXPECT_EQ(x["steps"], 3);
    }
  }
  a.client().show_achievements();
  ASSERT_TRUE(a.sync());
  const auto& rows = a.client().net_screen().achievements();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_FALSE(a.client().net_screen().achievements_offline());
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.lit; }), 1);

  // With the server away the screen says so, and shows what the device knows.
  server.stop();
  a.client().show_achievements();
  ASSERT_TRUE(a.sync());
  EXPECT_TRUE(a.client().net_screen().achievements_offline());
  a.client().show_leaderboard();
  ASSERT_TRUE(a.sync());
  EXPECT_EQ(a.client().net_screen().board(eng::NetServicesScreen::Span::all).state,
            eng::NetServicesScreen::Board::State::offline);
}

}  // namespace test

namespace test {
namespace {

// Plays on (in steps of a second of the game's time, the exchanges run at
// once) until the client no longer holds the last score as pending, or 60 s of
// real time.
void play_until_verdict(Device& d) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (d.client().dump()["verdict"].value("state", "") == "pending" && std::chrono::steady_clock::now() < deadline) {
    d.client().tick(1.0);
    ASSERT_TRUE(d.client().settle(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

// A real ride recorded by the game, posted by the client with the distance the
// game reported, or with one metre more: the post is pending, then the client
// asks on its own until the server's verdict, shows it under the board, and
// keeps it for the next session.
TEST(OnlineServices, TheClientLearnsAndShowsWhatBecameOfItsScore) {
  static const RecordedRide ride = record_ride(21, 25);
  ASSERT_GT(ride.score, 0) << ride.why;
  using State = eng::NetServicesScreen::Verdict::State;
  struct Case {
    const char* name;
    std::int64_t extra;
    State state;
    std::string reason;
    bool on_board;
  };
  const Case cases[] = {
      {"as ridden", 0, State::verified, "replayed to " + std::to_string(ride.score) + " m", true},
      {"one metre more", 1, State::rejected, "the ride does not replay to this distance", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempContent dirs;
    Server server(dirs.content() / "server");
    ASSERT_NE(server.port(), 0);
    const std::int64_t score = ride.score + c.extra;
    {
      Device a(
          server.url(), "", [] { return json::parse(ride.recording); }, dirs.data());
      a.client().authenticate(nullptr);
      ASSERT_TRUE(a.sync());
      const std::string board = a.config().game_services.ids.at(a.config().game_services.leaderboard_key);
      std::vector<bool> answers;
      a.client().report_score(score, board, [&](bool ok) { answers.push_back(ok); });
      ASSERT_TRUE(a.client().settle(20));
      EXPECT_EQ(answers, std::vector<bool>{true});
      const json pending = a.client().dump()["verdict"];
      EXPECT_EQ(pending["state"], "pending");
      EXPECT_EQ(pending["score"], score);
      EXPECT_EQ(a.client().net_screen().verdict().state, State::pending);

      play_until_verdict(a);
      const json v = a.client().dump()["verdict"];
      EXPECT_EQ(v["state"], c.state == State::verified ? "verified" : "rejected");
      EXPECT_EQ(v["reason"], c.reason);
      EXPECT_EQ(v["id"], pending["id"]);
      const json posted = a.client().dump()["scores_posted"];
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0]["state"], v["state"]);
      EXPECT_EQ(posted[0]["reason"], c.reason);
      // The screen says it, and the board has the score only when it counts.
      a.client().show_leaderboard();
      ASSERT_TRUE(a.client().settle(20));
      const auto& shown = a.client().net_screen();
      EXPECT_EQ(shown.verdict().state, c.state);
      EXPECT_EQ(shown.verdict().score, score);
      EXPECT_EQ(shown.verdict().reason, c.reason);
      const auto& rows = shown.board(eng::NetServicesScreen::Span::all).top;
      EXPECT_EQ(rows.size(), c.on_board ? 1u : 0u);
      if (c.on_board && !rows.empty()) {
        EXPECT_TRUE(rows[0].me);
        EXPECT_EQ(rows[0].score, score);
      }
      EXPECT_TRUE(a.log().contains("GameServices: the score of " + std::to_string(score) + " m was " +
                                   (c.state == State::verified ? "verified" : "not counted: " + c.reason)));
    }
    // The next session on this data folder still knows the verdict.
    Device again(server.url(), "", nullptr, dirs.data());
    EXPECT_EQ(again.client().net_screen().verdict().state, c.state);
    EXPECT_EQ(again.client().dump()["verdict"]["reason"], c.reason);
  }
}

// A score still pending when the game stopped is asked after in the next
// session, and its verdict keeps its place among the posts (the screen tells
// of the last post); one the server does not know (the device was since linked
// to another player, say) is dropped rather than asked after for ever.
TEST(OnlineServices, APendingScoreIsAskedAfterInTheNextSession) {
  static const RecordedRide ride = record_ride(21, 25);
  ASSERT_GT(ride.score, 0) << ride.why;
  TempContent dirs;
  Server server(dirs.content() / "server");
  ASSERT_NE(server.port(), 0);
  std::string id;
  {
    Device a(
        server.url(), "", [] { return json::parse(ride.recording); }, dirs.data());
    a.client().authenticate(nullptr);
    ASSERT_TRUE(a.sync());
    const std::string board = a.config().game_services.ids.at(a.config().game_services.leaderboard_key);
    a.client().report_score(ride.score, board, nullptr);
    ASSERT_TRUE(a.client().settle(20));
    ASSERT_EQ(a.client().dump()["verdict"]["state"], "pending");
    id = a.client().dump()["verdict"]["id"];
  }
  // The outbox's file keeps the posted score. Around it: an older pending one
  // the server never made, and a later post already verified.
  fs::path file;
  for (const auto& f : fs::directory_iterator(dirs.data()))
    if (f.path().filename().string().rfind("services_outbox-", 0) == 0) file = f.path();
  json doc = json::parse(std::ifstream(file), nullptr, false);
  ASSERT_EQ(doc["posted"].size(), 1u);
  json stray = doc["posted"][0], later = doc["posted"][0];
  stray["id"] = "s_0000000000000000";
  later.update({{"id", "s_1111111111111111"}, {"score", 7}, {"state", "verified"}, {"reason", "replayed to 7 m"}});
  doc["posted"] = json::array({stray, doc["posted"][0], later});
  std::ofstream(file) << doc.dump();

  Device b(server.url(), "", nullptr, dirs.data());
  EXPECT_EQ(b.client().net_screen().verdict().score, 7);
  b.client().authenticate(nullptr);
  ASSERT_TRUE(b.client().settle(20));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  json kept;
  for (;;) {
    b.client().tick(1.0);
    ASSERT_TRUE(b.client().settle(20));
    kept = json::parse(std::ifstream(file), nullptr, false);
    const bool done = kept["posted"].size() == 2 && kept["posted"][0]["state"] != "pending";
    if (done || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(b.log().contains("GameServices: the server does not know the score s_0000000000000000 any more"));
  ASSERT_EQ(kept["posted"].size(), 2u);
  EXPECT_EQ(kept["posted"][0]["id"], id);
  EXPECT_EQ(kept["posted"][0]["state"], "verified");
  EXPECT_EQ(kept["posted"][0]["reason"], "replayed to " + std::to_string(ride.score) + " m");
  EXPECT_EQ(b.client().dump()["verdict"]["id"], "s_1111111111111111");
  EXPECT_EQ(b.client().net_screen().verdict().score, 7);
}

}  // namespace test
