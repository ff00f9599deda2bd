// NetGameServicesClient: the game-services client that speaks to the game's
// own server (kovan-services, docs/services-api.md) over HTTP.
//
// Nothing waits on the network: every request goes to the transport, which
// answers on the main loop in a later frame. Sign-in makes a player on the
// server the first time (its bearer token is kept in services_account.json,
// mode 0600, and never logged) and signs in from the kept token afterwards,
// whether or not the server answers. Reports of a signed-in player (an
// achievement, steps, a score) and the cloud save's turns go into the outbox
// in the data folder first and out from there, one at a time and in order;
// while the server is away they wait, retried with a growing delay (1 s
// doubling to a minute, or what a 429 asks), and each report's callback runs
// when the server has answered it. A signed-out player's reports are refused
// at once, as the other clients do.
//
// A score counts only once the server has replayed its ride: the client keeps
// the scores the server took (in the outbox's file), asks after those still
// pending (GET /v1/leaderboards/ID/scores/SCORE, first a second after the post,
// then waiting twice as long each time up to a minute) until each is verified
// or rejected, and the leaderboard screen says what became of the last one.
//
// The cloud save (CloudSave) is pulled at sign-in, when the server answers
// again and every half minute, and put whenever a synced key changes (looked
// at once a second) or the pulled copy lacks this device's progress; a stale
// revision gets the current copy, which is merged and put again. "Sign out" ends the session on this
// device; the kept token stays, so the player is never lost. A link code
// (POST /v1/link) is shown on the screen; one given to this device (`--link
// CODE` or "services link CODE") makes it sign in as that code's player, and
// its progress and coins merge into that player's save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/services/CloudSaveRule.h"
#include "platform/services/HostedGameServicesClient.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/net/CloudSave.h"
#include "platform/services/net/HttpTransport.h"
#include "platform/services/net/NetServicesScreen.h"
#include "platform/services/net/Outbox.h"
#include "platform/services/net/ServicesAccount.h"

namespace eng {

class Log;
class MainQueue;
class Settings;

class NetGameServicesClient : public HostedGameServicesClient {
 public:
  struct Options {
    std::string server;  // "http://host:port"
    std::filesystem::path data_dir;
    std::vector<CloudSaveRule> rules;
    std::string link_code;  // redeemed at the first sign-in, or empty
    // The session's recording so far, in its file form, posted with each score
    // (the server counts a score only once its ride replays); none: null.
    std::function<nlohmann::json()> recording = nullptr;
    // Told of each value a cloud save's merge writes, so that the session's
    // recording has it at the frame it changed the game.
    std::function<void(const std::string& key, std::int32_t value)> wrote = nullptr;
  };
  static constexpr double watch_seconds = 1.0;
  // How often the cloud save is fetched for other devices' progress.
  static constexpr double pull_seconds = 30.0;
  static constexpr double first_retry_seconds = 1.0;
  static constexpr double last_retry_seconds = 60.0;
  // Automation: how often `services verdicts` asks while it waits.
  static constexpr double verdict_poll_seconds = 0.25;

  // `transport` defaults to this build's (libcurl, or the browser's fetch).
  NetGameServicesClient(const ServicesConfig& config, Options options, Settings& settings, MainQueue& queue, Log& log,
                        std::unique_ptr<HttpTransport> transport = nullptr);
  ~NetGameServicesClient() override;
  NetGameServicesClient(const NetGameServicesClient&) = delete;
  NetGameServicesClient& operator=(const NetGameServicesClient&) = delete;

  void initialize(const GameServicesClientConfiguration& configuration) override { initialized_ = true; }
  void activate() override { active_ = initialized_; }
  void set_debug_logging(bool on) override { debug_ = on; }
  void authenticate(Callback on_done) override;
  bool is_authenticated() const override { return authenticated_; }
  void sign_out() override;
  void report_progress(const std::string& achievement_id, double percent, Callback on_done) override;
  void increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) override;
  void report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) override;
  void show_achievements() override;
  void show_leaderboard() override;
  Log& log() override { return log_; }

  void tick(double unscaled_dt) override;
  Overlay& screen() override { return screen_; }
  NetServicesScreen& net_screen() { return screen_; }
  std::string command(const std::vector<std::string>& words) override;
  nlohmann::ordered_json dump() const override;
  void stop() override;

  bool ready() const { return initialized_ && active_; }
  // Whether the last request reached the server (false before the first answer).
  bool online() const { return online_; }
  const Outbox& outbox() const { return outbox_; }
  // Asks the server for a code that links another device to this player.
  void request_link_code();
  // Signs this device in as the player of `code`.
  void redeem_link_code(const std::string& code);
  // Automation only: runs the exchanges now (waiting in real time, at most
  // `seconds`) until nothing is on its way and the outbox is empty or the
  // server did not answer. False when it was still busy at the limit.
  bool settle(double seconds);
  // Automation only: asks after the pending scores now and again (waiting in
  // real time, at most `seconds`) until none is pending. False when one still was.
  bool await_verdicts(double seconds);

 private:
  enum class Status { unknown, online, offline };
  void answer(Callback cb, bool ok);
  void debug(const std::string& line);
  void send(HttpRequest request, HttpTransport::Done done);
  void heard(const HttpAnswer& a);
  void sign_in();
  void signed_in(bool ok);
  void take_player(const nlohmann::json& body);
  void pull_save();
  void take_save(const nlohmann::json& body);
  void apply(const CloudSave::Changes& changes);
  // Writes a merged value and tells Options::wrote.
  void write(const std::string& key, std::int32_t value);
  void watch_keys();
  void pump();
  void deliver(const Outbox::Entry& entry);
  void delivered(const Outbox::Entry& entry, const HttpAnswer& a);
  void finish_front(bool ok);
  void back_off(int retry_after);
  void keep_outbox();
  void queue_report(std::string kind, std::string path, nlohmann::json body, Callback cb);
  void took_score(const Outbox::Entry& entry, const nlohmann::json& body);
  bool any_pending() const;
  void ask_verdicts();
  void heard_verdict(const std::string& id, const HttpAnswer& a);
  void asked_all();
  void show_verdict();
  // The last score the server took, as the screen shows it; null before one.
  nlohmann::ordered_json verdict_dump() const;
  void fetch_board(NetServicesScreen::Span span);
  void refresh_note();
  std::string board_id() const;

  ServicesConfig config_;
  Options options_;
  Settings& settings_;
  MainQueue& queue_;
  Log& log_;
  std::unique_ptr<HttpTransport> transport_;
  ServicesAccount account_;
  Outbox outbox_;
  CloudSave save_;
  NetServicesScreen screen_;

  bool initialized_ = false, active_ = false, debug_ = false, stopped_ = false;
  bool authenticated_ = false, signing_in_ = false, pulling_ = false, delivering_ = false;
  Status status_ = Status::unknown;
  bool online_ = false;
  std::string last_failure_;
  std::vector<Callback> waiting_;              // callbacks of the sign-in on its way
  std::map<std::string, Callback> callbacks_;  // by outbox key, this session's reports
  std::set<std::string> unlocked_;             // achievements known unlocked or queued as such
  double now_ = 0, retry_at_ = 0, backoff_ = 0, next_watch_ = 0, next_pull_ = 0;
  // Asking after pending scores: the answers still to come, when to ask next
  // and the delay after that, and the longest wait a 429 among them asked for.
  int verdicts_asked_ = 0, verdict_retry_after_ = 0;
  double verdict_at_ = 0, verdict_backoff_ = 0;
  std::vector<std::pair<bool, std::int32_t>> watched_;  // the synced keys at the last look
  std::string link_code_shown_;
  nlohmann::ordered_json reported_ = nlohmann::ordered_json::array();  // score posts of this session
  std::vector<std::string> achievements_reported_;
};

}  // namespace eng
