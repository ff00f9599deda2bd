/*
 * Keeps a simulated player's sign-in state, achievements and scores, and answers callers through
 * timers on thread_. initialize() followed by activate() makes the client ready; until then
 * requests are answered with false and the screens do not open. A new unlock or accepted score
 * changes kept_ at once, is saved and refreshes the open screen, while its callback waits for the
 * report delay. Callers who ask during a running sign-in gather in waiting_ and share its result.
 */
#include "platform/services/sim/SimGameServicesClient.h"

#include <algorithm>
#include <functional>

#include "platform/core/Log.h"

namespace eng {

namespace {
constexpr std::size_t kept_scores = 100;  // per leaderboard
// The signed-in player as the simulated service names them on its screens.
constexpr const char* player_name = "You";
}  // namespace

SimGameServicesClient::SimGameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir,
                                             bool holds_folder, MainQueue& queue, Log& log)
    : config_(config),
      file_(data_dir, log, holds_folder),
      log_(log),
      thread_("GameServices", queue, log),
      kept_(file_.load()) {}

// Timers capture this, so thread_ is stopped while the members they use still exist.
SimGameServicesClient::~SimGameServicesClient() { thread_.stop(); }

void SimGameServicesClient::debug(const std::string& line) {
  if (debug_) log_.info("GameServices: " + line);
}

void SimGameServicesClient::initialize(const GameServicesClientConfiguration&) { initialized_ = true; }

// Called before initialize(), this leaves the client not ready until it is called again.
void SimGameServicesClient::activate() { active_ = initialized_; }

void SimGameServicesClient::answer(Callback cb, bool success, double seconds) {
  if (!cb) return;
  thread_.after(seconds,
                [cb = std::move(cb), success]() -> ProviderThread::Event { return [cb, success] { cb(success); }; });
}

void SimGameServicesClient::authenticate(Callback on_done) {
  if (!ready()) {
    answer(std::move(on_done), false, config_.game_services.sign_in_seconds);
    return;
  }
  if (authenticated_) {
    answer(std::move(on_done), true, 0);
    return;
  }
  if (on_done) waiting_.push_back(std::move(on_done));
  if (sign_in_timer_ != 0) return;
  debug("signing in");
  sign_in_timer_ = thread_.after(config_.game_services.sign_in_seconds, [this]() -> ProviderThread::Event {
    sign_in_timer_ = 0;
    authenticated_ = config_.game_services.sign_in_succeeds;
    debug(authenticated_ ? "signed in" : "sign-in refused");
    // The event owns the callbacks and a copy of the result, so a sign_out() before it runs does
    // not change the answer, and the next sign-in starts with an empty list.
    auto cbs = std::exchange(waiting_, {});
    const bool ok = authenticated_;
    if (cbs.empty()) return {};
    return [cbs = std::move(cbs), ok] {
      for (const auto& cb : cbs) cb(ok);
    };
  });
}

void SimGameServicesClient::sign_out() {
  if (sign_in_timer_ != 0) thread_.cancel(std::exchange(sign_in_timer_, 0));
  // The cancelled timer would have answered these callers, so they get false here instead, with no
  // delay.
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), false, 0);
  if (authenticated_) debug("signed out");
  authenticated_ = false;
}

void SimGameServicesClient::set_signed_in(bool on) {
  // Stored before the ready() test: a client that is not ready stays signed out now, but a later
  // sign-in follows the requested value. config_ is this client's own copy.
  config_.game_services.sign_in_succeeds = on;
  if (sign_in_timer_ != 0) thread_.cancel(std::exchange(sign_in_timer_, 0));
  if (!ready()) on = false;
  authenticated_ = on;
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), on, 0);
}

void SimGameServicesClient::report_progress(const std::string& achievement_id, double percent, Callback on_done) {
  reports_.achievement(achievement_id);
  const bool ok = ready() && authenticated_;
  auto& unlocked = kept_.unlocked;
  // For a signed-in player, only the first report of 100 percent or more unlocks and saves; 99.5
  // or a repeat changes nothing in kept_ but is still answered with true.
  if (ok && percent >= 100.0 && std::find(unlocked.begin(), unlocked.end(), achievement_id) == unlocked.end()) {
    unlocked.push_back(achievement_id);
    debug("achievement unlocked: " + achievement_id);
    save_file();
    refresh_screen();
  }
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

void SimGameServicesClient::increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) {
  const bool ok = ready() && authenticated_;
  if (ok) steps_[achievement_id] += steps;
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

void SimGameServicesClient::report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) {
  const bool ok = ready() && authenticated_;
  reports_.score(leaderboard_id, score, ok);
  if (ok) {
    auto& board = kept_.boards[leaderboard_id];
    board.push_back(score);
    std::sort(board.begin(), board.end(), std::greater<>());
    // The list is sorted best first, so the cut drops the lowest: with 100 scores kept, a 101st
    // below them all is lost at once, though the answer is still true.
    if (board.size() > kept_scores) board.resize(kept_scores);
    debug("score posted: " + std::to_string(score));
    save_file();
    refresh_screen();
  }
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

std::vector<std::int64_t> SimGameServicesClient::scores(const std::string& leaderboard_id) const {
  auto it = kept_.boards.find(leaderboard_id);
  return it == kept_.boards.end() ? std::vector<std::int64_t>{} : it->second;
}

void SimGameServicesClient::show_achievements() {
  if (!ready()) return;
  std::vector<GameServicesScreen::Row> rows;
  const auto& unlocked = kept_.unlocked;
  for (const AchievementInfo& a : config_.game_services.achievements) {
    const bool lit = std::find(unlocked.begin(), unlocked.end(), a.id) != unlocked.end();
    rows.push_back({a.title, a.description + (lit ? "  -  Unlocked" : "  -  Locked"), lit});
  }
  screen_.open(GameServicesScreen::Page::achievements, "Achievements", std::move(rows));
}

void SimGameServicesClient::show_leaderboard() {
  if (!ready()) return;
  std::vector<GameServicesScreen::Row> rows;
  // The configuration names the leaderboard by key, and ids maps that key to the identifier its
  // scores are stored under. A missing key gives an empty page.
  const auto it = config_.game_services.ids.find(config_.game_services.leaderboard_key);
  const std::vector<std::int64_t> best =
      it == config_.game_services.ids.end() ? std::vector<std::int64_t>{} : scores(it->second);
  for (std::size_t i = 0; i < best.size() && i < 5; ++i)
    rows.push_back({"#" + std::to_string(i + 1) + "  " + player_name, std::to_string(best[i]) + " m", i == 0});
  screen_.open(GameServicesScreen::Page::leaderboard, config_.game_services.leaderboard_title, std::move(rows));
}

// Opens the current page again with fresh rows; when neither page is showing, a report does not
// bring one up.
void SimGameServicesClient::refresh_screen() {
  if (screen_.page() == GameServicesScreen::Page::achievements) show_achievements();
  if (screen_.page() == GameServicesScreen::Page::leaderboard) show_leaderboard();
}

void SimGameServicesClient::save_file() { file_.save(kept_); }

}  // namespace eng
