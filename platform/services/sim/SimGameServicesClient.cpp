#include "platform/services/sim/SimGameServicesClient.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

namespace {
constexpr std::size_t kept_scores = 100;  // per leaderboard
constexpr std::size_t kept_posts = 64;    // posts listed for the dump
// The signed-in player as the simulated service names them on its screens.
constexpr const char* player_name = "You";
using ojson = nlohmann::ordered_json;
}  // namespace

SimGameServicesClient::SimGameServicesClient(const ServicesConfig& config, const std::filesystem::path& data_dir,
                                       MainQueue& queue, Log& log)
    : config_(config), file_(data_dir / "game_services.json"), log_(log), thread_("GameServices", queue, log) {
  load_file();
}

SimGameServicesClient::~SimGameServicesClient() { thread_.stop(); }

void SimGameServicesClient::debug(const std::string& line) {
  if (debug_) log_.info("GameServices: " + line);
}

void SimGameServicesClient::initialize(const GameServicesClientConfiguration&) { initialized_ = true; }

void SimGameServicesClient::activate() { active_ = initialized_; }

void SimGameServicesClient::answer(Callback cb, bool success, double seconds) {
  if (!cb) return;
  thread_.after(seconds, [cb = std::move(cb), success]() -> ProviderThread::Event {
    return [cb, success] { cb(success); };
  });
}

void SimGameServicesClient::authenticate(Callback on_done) {
  if (!enabled() || !ready()) {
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
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), false, 0);
  if (authenticated_) debug("signed out");
  authenticated_ = false;
}

void SimGameServicesClient::set_signed_in(bool on) {
  config_.game_services.sign_in_succeeds = on;
  if (sign_in_timer_ != 0) thread_.cancel(std::exchange(sign_in_timer_, 0));
  if (!enabled() || !ready()) on = false;
  authenticated_ = on;
  for (auto& cb : std::exchange(waiting_, {})) answer(std::move(cb), on, 0);
}

void SimGameServicesClient::report_progress(const std::string& achievement_id, double percent, Callback on_done) {
  if (std::find(reported_.begin(), reported_.end(), achievement_id) == reported_.end())
    reported_.push_back(achievement_id);
  const bool ok = enabled() && ready() && authenticated_;
  if (ok && percent >= 100.0 &&
      std::find(unlocked_.begin(), unlocked_.end(), achievement_id) == unlocked_.end()) {
    unlocked_.push_back(achievement_id);
    debug("achievement unlocked: " + achievement_id);
    save_file();
    refresh_screen();
  }
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

void SimGameServicesClient::increment(const std::string& achievement_id, std::int32_t steps, Callback on_done) {
  const bool ok = enabled() && ready() && authenticated_;
  if (ok) steps_[achievement_id] += steps;
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

void SimGameServicesClient::report_score(std::int64_t score, const std::string& leaderboard_id, Callback on_done) {
  const bool ok = enabled() && ready() && authenticated_;
  posted_.push_back(ojson{{"leaderboard", leaderboard_id}, {"score", score}, {"accepted", ok}});
  if (posted_.size() > kept_posts) posted_.erase(posted_.begin());
  if (ok) {
    auto& board = boards_[leaderboard_id];
    board.push_back(score);
    std::sort(board.begin(), board.end(), std::greater<>());
    if (board.size() > kept_scores) board.resize(kept_scores);
    debug("score posted: " + std::to_string(score));
    save_file();
    refresh_screen();
  }
  answer(std::move(on_done), ok, config_.game_services.report_seconds);
}

std::vector<std::int64_t> SimGameServicesClient::scores(const std::string& leaderboard_id) const {
  auto it = boards_.find(leaderboard_id);
  return it == boards_.end() ? std::vector<std::int64_t>{} : it->second;
}

void SimGameServicesClient::show_achievements() {
  if (!enabled() || !ready()) return;
  std::vector<GameServicesScreen::Row> rows;
  for (const AchievementInfo& a : config_.game_services.achievements) {
    const bool lit = std::find(unlocked_.begin(), unlocked_.end(), a.id) != unlocked_.end();
    rows.push_back({a.title, a.description + (lit ? "  -  Unlocked" : "  -  Locked"), lit});
  }
  screen_.open(GameServicesScreen::Page::achievements, "Achievements", std::move(rows));
}

void SimGameServicesClient::show_leaderboard() {
  if (!enabled() || !ready()) return;
  std::vector<GameServicesScreen::Row> rows;
  const auto it = config_.game_services.ids.find(config_.game_services.leaderboard_key);
  const std::vector<std::int64_t> best =
      it == config_.game_services.ids.end() ? std::vector<std::int64_t>{} : scores(it->second);
  for (std::size_t i = 0; i < best.size() && i < 5; ++i)
    rows.push_back({"#" + std::to_string(i + 1) + "  " + player_name, std::to_string(best[i]) + " m", i == 0});
  screen_.open(GameServicesScreen::Page::leaderboard, config_.game_services.leaderboard_title, std::move(rows));
}

void SimGameServicesClient::refresh_screen() {
  if (screen_.page() == GameServicesScreen::Page::achievements) show_achievements();
  if (screen_.page() == GameServicesScreen::Page::leaderboard) show_leaderboard();
}

// The file is read entry by entry: a malformed entry is skipped and the well
// formed ones are kept. A file that does not read, or has a malformed entry,
// is kept aside as "game_services.json.damaged-N" before anything replaces it.
void SimGameServicesClient::load_file() {
  std::string text;
  const int err = read_regular_file(file_, text, max_json_file_size);
  if (err == ENOENT) return;
  std::string why;
  int bad = 0;
  ojson doc;
  if (err != 0) {
    why = read_error_text(err, max_json_file_size);
  } else if (why = parse_json_text(text, doc); why.empty() && !doc.is_object()) {
    why = "not a JSON object";
  }
  if (why.empty()) {
    if (doc.contains("achievements")) {
      if (!doc["achievements"].is_array()) {
        ++bad;
      } else {
        for (const auto& a : doc["achievements"]) {
          if (a.is_string()) unlocked_.push_back(a.get<std::string>());
          else ++bad;
        }
      }
    }
    if (doc.contains("leaderboards")) {
      const ojson& boards = doc["leaderboards"];
      if (!boards.is_object()) {
        ++bad;
      } else {
        for (auto it = boards.begin(); it != boards.end(); ++it) {
          if (!it.value().is_array()) {
            ++bad;
            continue;
          }
          auto& list = boards_[it.key()];
          for (const auto& score : it.value()) {
            if (score.is_number_integer()) list.push_back(score.template get<std::int64_t>());
            else ++bad;
          }
        }
      }
    }
    if (bad > 0) why = std::to_string(bad) + (bad == 1 ? " entry is" : " entries are") + " malformed";
  }
  for (auto& [board, list] : boards_) std::sort(list.begin(), list.end(), std::greater<>());
  if (why.empty()) return;

  std::filesystem::path kept;
  for (int n = 1; n < 100000; ++n) {
    kept = file_.string() + ".damaged-" + std::to_string(n);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(kept, ec))) break;
  }
  std::error_code ec;
  std::filesystem::rename(file_, kept, ec);
  const std::string aside = ec ? "it could not be kept aside (" + ec.message() + ")" : "kept as " + kept.string();
  log_.error("GameServices: " + file_.filename().string() + " is damaged (" + why + "); " + aside + "; " +
             (err == 0 && bad > 0 ? "the well-formed entries are kept"
                                  : std::string("starting with no achievements or scores")));
}

void SimGameServicesClient::save_file() {
  ojson doc = ojson::object();
  doc["achievements"] = unlocked_;
  ojson boards = ojson::object();
  for (const auto& [board, list] : boards_) boards[board] = list;
  doc["leaderboards"] = boards;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const std::filesystem::path temp = file_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    if (!out.flush()) {
      log_.error("GameServices: cannot write " + temp.string());
      out.close();
      std::filesystem::remove(temp, ec);  // no half-written file left behind
      return;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    log_.error("GameServices: cannot replace " + file_.string() + ": " + ec.message());
    std::filesystem::remove(temp, ec);
  }
}

}  // namespace eng
