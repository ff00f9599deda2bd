/*
 * Plays the game-services back end from local state: the sign-in, the unlocked achievements and
 * the score boards, the last two kept in a JSON file. A report decides its result and changes that
 * state at once, and only its callback is delayed through thread_. A sign-in instead changes the
 * state when its timer runs. Reports count only while the client is enabled, ready and signed in.
 * A new unlock or score is saved first and then passed to the screen.
 */
#include "platform/services/sim/GameServicesClient.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/Log.h"

namespace eng {

namespace {
constexpr std::size_t kept_scores = 100;  // per leaderboard
constexpr std::size_t kept_posts = 64;    // posts listed for the dump
using ojson = nlohmann::ordered_json;
}  // namespace

GameServicesClient::GameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir,
                                       MainQueue& queue, Log& log)
    : config_(config), file_(data_dir / "game_services.json"), log_(log), thread_("GameServices", queue, log) {
  load_file();
}

// Stopped here, before any member is destroyed, because the timed sign-in work uses `this`.
GameServicesClient::~GameServicesClient() { thread_.stop(); }

void GameServicesClient::debug(const std::string& line) {
  if (debug_) log_.info("GameServices: " + line);
}

void GameServicesClient::initialize(const GameServicesClientConfiguration&) { initialized_ = true; }

// Called before initialize(), this leaves the client inactive.
void GameServicesClient::activate() { active_ = initialized_; }

// The result is fixed when this is called, not when the callback runs, so a later sign-out does
// not change an answer already on its way.
void GameServicesClient::answer(Callback cb, bool success, double seconds) {
  if (!cb) return;
  thread_.after(seconds, [cb = std::move(cb), success]() -> ProviderThread::Event {
    return [cb, success] { cb(success); };
  });
}

void GameServicesClient::authenticate(Callback on_done) {
  // The refusal takes as long as a normal sign-in would.
  if (!enabled() || !ready()) {
    answer(std::move(on_done), false, config_.game_services.sign_in_seconds);
    return;
  }
  if (authenticated_) {
    answer(std::move(on_done), true, 0);
    return;
  }
  // Calls made during a sign-in join its list and share one timer: two calls give one attempt and
  // two answers. A timer value of 0 means that none is running.
  if (on_done) waiting_.push_back(std::move(on_done));
  if (sign_in_timer_ != 0) return;
  debug("signing in");
  sign_in_timer_ = thread_.after(config_.game_services.sign_in_seconds, [this]() -> ProviderThread::Event {
    sign_in_timer_ = 0;
    authenticated_ = config_.game_services.sign_in_succeeds;
    debug(authenticated_ ? "signed in" : "sign-in refused");
    // The list is emptied before the callbacks are handed on, so a callback that asks to sign in
    // again joins a new list.
    auto cbs = std::exchange(waiting_, {});
    const bool ok = authenticated_;
    if (cbs.empty()) return {};
    return [cbs = std::move(cbs), ok] {
      for (const auto& cb : cbs) cb(ok);
    };
  });
}

void GameServicesClient::sign_out() {
  // Without the cancel, a pending sign-in could set authenticated_ again after the sign-out. Those
  // waiting for it are answered with false.
  if (sign_in_timer_ != 0) thread_.cancel(std::exchange(sign_in_timer_, 0));
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), false, 0);
  if (authenticated_) debug("signed out");
  authenticated_ = false;
}

void GameServicesClient::set_signed_in(bool on) {
  // This also decides how later sign-ins end. It is stored before `on` may be forced to false
  // below, so the requested value is kept even when the client is not ready.
  config_.game_services.sign_in_succeeds = on;
  if (sign_in_timer_ != 0) thread_.cancel(std::exchange(sign_in_timer_, 0));
  if (!enabled() || !ready()) on = false;
  authenticated_ = on;
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), on, 0);
}

void GameServicesClient::report_progress(const std::string& achievement_id, double percent, Callback on_done) {
  // Each id is listed once, whether or not the report is accepted.
  if (std::find(reported_.begin(), reported_.end(), achievement_id) == reported_.end())
    reported_.push_back(achievement_id);
  const bool ok = enabled() && ready() && authenticated_;
  // Only the first report of 100 percent or more unlocks and saves. A report of 50 is answered as
  // a success but changes nothing stored.
  if (ok && percent >= 100.0 &&
      std::find(unlocked_.begin(), unlocked_.end(), achievement_id) == unlocked_.end()) {
    unlocked_.push_back(achievement_id);
    debug("achievement unlocked: " + achievement_id);
    save_file();
    refresh_screen();
  }
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

void GameServicesClient::increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) {
  const bool ok = enabled() && ready() && authenticated_;
  // save_file() does not write the step counts, so they last no longer than this client.
  if (ok) steps_[achievement_id] += steps;
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

void GameServicesClient::report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) {
  const bool ok = enabled() && ready() && authenticated_;
  // Refused posts are listed too, marked as not accepted. Beyond the limit the oldest entry goes
  // first.
  posted_.push_back(ojson{{"leaderboard", leaderboard_id}, {"score", score}, {"accepted", ok}});
  if (posted_.size() > kept_posts) posted_.erase(posted_.begin());
  if (ok) {
    auto& board = boards_[leaderboard_id];
    board.push_back(score);
    // Highest first, so the resize drops the lowest scores and show_leaderboard() can take its
    // rows from the front.
    std::sort(board.begin(), board.end(), std::greater<>());
    if (board.size() > kept_scores) board.resize(kept_scores);
    debug("score posted: " + std::to_string(score));
    save_file();
    refresh_screen();
  }
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

std::vector<std::int64_t> GameServicesClient::scores(const std::string& leaderboard_id) const {
  auto it = boards_.find(leaderboard_id);
  return it == boards_.end() ? std::vector<std::int64_t>{} : it->second;
}

void GameServicesClient::show_achievements() {
  if (!enabled() || !ready()) return;
  std::vector<GameServicesScreen::Row> rows;
  for (const AchievementInfo& a : config_.game_services.achievements) {
    const bool lit = std::find(unlocked_.begin(), unlocked_.end(), a.id) != unlocked_.end();
    rows.push_back({a.title, a.description + (lit ? "  -  Unlocked" : "  -  Locked"), lit});
  }
  screen_.open(GameServicesScreen::Page::achievements, "Achievements", std::move(rows));
}

void GameServicesClient::show_leaderboard() {
  if (!enabled() || !ready()) return;
  std::vector<GameServicesScreen::Row> rows;
  const auto it = config_.game_services.ids.find(config_.game_services.leaderboard_key);
  const std::vector<std::int64_t> best =
      it == config_.game_services.ids.end() ? std::vector<std::int64_t>{} : scores(it->second);
  // At most five rows; the first sets the same flag that marks an unlocked achievement.
  for (std::size_t i = 0; i < best.size() && i < 5; ++i)
    rows.push_back({"#" + std::to_string(i + 1), std::to_string(best[i]) + " m", i == 0});
  screen_.open(GameServicesScreen::Page::leaderboard, config_.game_services.leaderboard_title, std::move(rows));
}

// Rows are built when a page is opened, so the page is opened again to pick up the change.
void GameServicesClient::refresh_screen() {
  if (screen_.page() == GameServicesScreen::Page::achievements) show_achievements();
  if (screen_.page() == GameServicesScreen::Page::leaderboard) show_leaderboard();
}

void GameServicesClient::load_file() {
  std::error_code ec;
  // No file yet is the normal first start and is not logged.
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken text gives a discarded value, which is tested next.
  const ojson doc = ojson::parse(text.str(), nullptr, false);
  bool good = !doc.is_discarded() && doc.is_object();
  if (good && doc.contains("achievements")) {
    good = doc["achievements"].is_array();
    // When the section is not an array, the loop runs over an empty one and `good` stays false.
    for (const auto& a : good ? doc["achievements"] : ojson::array()) {
      if (!a.is_string()) {
        good = false;
        break;
      }
      unlocked_.push_back(a.get<std::string>());
    }
  }
  if (good && doc.contains("leaderboards")) {
    const ojson& boards = doc["leaderboards"];
    good = boards.is_object();
    for (auto it = boards.begin(); good && it != boards.end(); ++it) {
      good = it.value().is_array();
      for (const auto& s : good ? it.value() : ojson::array()) {
        if (!s.is_number_integer()) {
          good = false;
          break;
        }
        boards_[it.key()].push_back(s.template get<std::int64_t>());
      }
    }
  }
  if (!good) {
    log_.error("GameServices: " + file_.filename().string() + " is damaged; starting with no achievements or scores");
    // One bad entry rejects the whole file, so whatever was read before it is dropped as well.
    unlocked_.clear();
    boards_.clear();
    return;
  }
  // The file may list scores in any order, but the rest of the class expects the highest first.
  for (auto& [board, list] : boards_) std::sort(list.begin(), list.end(), std::greater<>());
}

void GameServicesClient::save_file() {
  ojson doc = ojson::object();
  doc["achievements"] = unlocked_;
  ojson boards = ojson::object();
  for (const auto& [board, list] : boards_) boards[board] = list;
  doc["leaderboards"] = boards;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // The text goes to a temporary file that then replaces the real one, so a failed write leaves
  // the last good save in place.
  const std::filesystem::path temp = file_.string() + ".tmp";
  {
    // The inner block closes the stream before the rename, which some platforms refuse on an open
    // file.
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    if (!out.flush()) {
      log_.error("GameServices: cannot write " + temp.string());
      return;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) log_.error("GameServices: cannot replace " + file_.string() + ": " + ec.message());
}

}  // namespace eng
