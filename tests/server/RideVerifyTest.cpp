// Verified scores: a ride recorded by the game replays on the server to the
// score the game reported, with the game's own simulation; an edited ride, one
// of another version, one that starts from upgrades or coins the player never
// had, or one over the limits does not count, with a reason a player can read.
#include <gtest/gtest.h>

#include <thread>

#include "server/Clock.h"
#include "server/PlayerStanding.h"
#include "server/ScoreVerifier.h"
#include "server/ServerLog.h"
#include "server/StoreOpener.h"
#include "server/verify/RideReplay.h"
#include "tests/server/RecordedRide.h"

namespace test {
namespace {

using nlohmann::json;
using Kind = kcs::ScoreVerifier::Verdict::Kind;

constexpr const char* board = "KvC7x2Qm9LrT4pWzB1";

// One ride for the whole file: the bot rides 100 s, jumping twenty obstacles.
const RecordedRide& ride() {
  static const RecordedRide r = record_ride(5, 100);
  return r;
}

json ride_json() { return json::parse(ride().recording); }

// A verifier over a throwaway SQLite store (judge() reads nothing from it).
class Judge {
 public:
  Judge() : dir_(), store_(kcs::StoreOpener::open("", dir_.data(), 1, clock_, error_)) {
    settings_.threads = 0;
    verifier_ = std::make_unique<kcs::ScoreVerifier>(*store_, KC_CONTENT_DIR, clock_, log_, settings_);
  }
  kcs::ScoreVerifier::Verdict operator()(const json& recording, std::int64_t score, const std::string& save = "{}",
                                         std::int64_t posted_us = 0) {
    kcs::ClaimedScore c{"s_test", board, "p_test", "c_test", score, posted_us, 1, recording.dump(), save};
    return verifier_->judge(c);
  }
  kcs::ScoreVerifier& verifier() { return *verifier_; }
  kcs::Clock& clock() { return clock_; }

 private:
  TempContent dir_;
  kcs::Clock clock_;
  kcs::ServerLog log_;
  std::string error_;
  std::unique_ptr<kcs::Store> store_;
  kcs::ScoreVerifier::Settings settings_;
  std::unique_ptr<kcs::ScoreVerifier> verifier_;
};

// The index of the n-th event of `kind` (n from 0), or -1.
int nth_event(const json& rec, const std::string& kind, int n) {
  for (std::size_t i = 0; i < rec["events"].size(); ++i)
    if (rec["events"][i]["kind"] == kind && n-- == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(RideVerify, ARideRecordedByTheGameReplaysToTheScoreItReported) {
  ASSERT_GE(ride().score, 0) << ride().why;
  ASSERT_GT(ride().score, 100) << "the bot rode a while";
  const kcs::RideReplay replay(KC_CONTENT_DIR);
  const auto r = replay.play(ride().recording, {});
  ASSERT_EQ(r.status, kcs::ReplayStatus::replayed) << r.detail;
  ASSERT_FALSE(r.reports.empty());
  EXPECT_EQ(r.reports.back().score, ride().score);
  EXPECT_EQ(r.reports.back().leaderboard, board);
  EXPECT_EQ(r.frames_run, ride_json()["end_frame"].get<std::int64_t>());

  Judge judge;
  const auto v = judge(ride_json(), ride().score);
  EXPECT_EQ(v.kind, Kind::verified) << v.reason;
  EXPECT_EQ(v.reason, "replayed to " + std::to_string(ride().score) + " m");
}

// Each edit is of the smallest kind: one input, one frame, one meter, one coin.
TEST(RideVerify, AnEditedRideIsRejectedWithAReasonAPlayerCanRead) {
  ASSERT_GE(ride().score, 0) << ride().why;
  const std::string not_replayed = kcs::ScoreVerifier::not_replayed;
  const int jump = nth_event(ride_json(), "tap", 0);
  const int home = nth_event(ride_json(), "command", 3);  // after the play, help and pause clicks
  ASSERT_GE(jump, 0) << "the bot jumped";
  ASSERT_GE(home, 0);
  ASSERT_EQ(ride_json()["events"][home]["line"], "click major_distance.home");
  struct Case {
    const char* what;
    std::function<void(json&, std::int64_t&, std::string&)> edit;
    const std::string reason;
  };
  const Case cases[] = {
      {"a meter more than the ride reached", [](json&, std::int64_t& s, std::string&) { ++s; }, not_replayed},
      {"one jump fewer", [&](json& r, std::int64_t&, std::string&) { r["events"].erase(jump); }, not_replayed},
      {"the ride's end one frame before the press that ends it",
       [&](json& r, std::int64_t&, std::string&) {
         const std::int64_t end = r["events"][home]["frame"].get<std::int64_t>() - 1;
         r["end_frame"] = end;
         auto& ev = r["events"];
         while (!ev.empty() && ev.back()["frame"].get<std::int64_t>() > end) ev.erase(ev.size() - 1);
       },
       not_replayed},
      {"one coin more to start with than the player ever earned",
       [](json& r, std::int64_t&, std::string& save) {
         r["settings"]["stored_coins"] = 1001;
         save =
             R"({"format": 1, "keys": {}, "coins": {"dev-a": {"earned": 700, "spent": 0}, "dev-b": {"earned": 300}}})";
       },
       "the ride starts with more coins than the player has earned"},
      {"an upgrade level the player never bought",
       [](json& r, std::int64_t&, std::string& save) {
         r["settings"]["Image2"] = 3;
         save = R"({"format": 1, "keys": {"Image2": 2}, "coins": {}})";
       },
       "the ride starts with upgrade levels the player never bought"},
      {"an upgrade set during the ride",
       [](json& r, std::int64_t&, std::string&) {
         r["events"].insert(r["events"].begin(), json{{"frame", 2}, {"kind", "command"}, {"line", "set Image0 5"}});
       },
       "the ride starts with upgrade levels the player never bought"},
      {"a copy of a coin",
       [](json& r, std::int64_t&, std::string&) {
         r["events"].insert(r["events"].begin(), json{{"frame", 2}, {"kind", "command"}, {"line", "spawn Coin 0 0"}});
       },
       "the recording holds commands no ride makes"},
      {"a video fill made to order",
       [](json& r, std::int64_t&, std::string&) {
         r["events"].insert(r["events"].begin(), json{{"frame", 2}, {"kind", "command"}, {"line", "ads vireo ready"}});
       },
       "the recording holds commands no ride makes"},
      {"another version of the game", [](json& r, std::int64_t&, std::string&) { r["game_version"] = "0.9.0"; },
       "the ride was recorded by another version of the game"},
      {"another version of the recording format", [](json& r, std::int64_t&, std::string&) { r["version"] = 2; },
       "the ride was recorded by another version of the game"},
      {"not a recording",
       [](json& r, std::int64_t&, std::string&) {
         r = json{{"seed", "one"}};
       },
       "the recording is not a ride of this game"},
  };
  Judge judge;
  for (const Case& c : cases) {
    json rec = ride_json();
    std::int64_t score = ride().score;
    std::string save = "{}";
    c.edit(rec, score, save);
    const auto v = judge(rec, score, save);
    EXPECT_EQ(v.kind, Kind::rejected) << c.what;
    EXPECT_EQ(v.reason, c.reason) << c.what;
  }
}

// What counts is where the ride gets to: a jump a frame later still clears
// its obstacle, and the ride is as good as the recorded one.
TEST(RideVerify, AnEditThatChangesNoOutcomeStillReplaysToTheScore) {
  ASSERT_GE(ride().score, 0) << ride().why;
  json rec = ride_json();
  const int jump = nth_event(rec, "tap", 0);
  ASSERT_GE(jump, 0);
  rec["events"][jump]["frame"] = rec["events"][jump]["frame"].get<std::int64_t>() + 1;
  Judge judge;
  EXPECT_EQ(judge(rec, ride().score).kind, Kind::verified);
}

TEST(RideVerify, UpgradesAndCoinsTheSaveShowsAreTheRidesToStartFrom) {
  const auto p = kcs::PlayerStanding::of_save(
      R"({"format": 1, "keys": {"Image0": 5, "Image1": 9, "Image4": -3, "HighestDistance": 900},
          "coins": {"dev-a": {"earned": 700, "spent": 650}, "dev-b": {"earned": 300, "spent": 0}, "x": 5}})");
  using F = kcs::PlayerStanding::Finding;
  const std::pair<std::vector<std::pair<std::string, std::int32_t>>, F> cases[] = {
      {{{"Image0", 5}, {"Image1", 5}, {"stored_coins", 1000}}, F::fits},  // levels held to 5, coins ever earned
      {{{"Image1", 7}}, F::fits},                                         // read as 5, as the game reads it
      {{{"Image4", 1}}, F::upgrades_not_bought},
      {{{"Image3", 1}}, F::upgrades_not_bought},  // absent: never bought
      {{{"stored_coins", 1001}}, F::coins_not_earned},
      {{{"HighestDistance", 99999}, {"arrived", 5000}, {"sound", 1}}, F::fits},  // nothing a replay gains from
  };
  for (const auto& [values, finding] : cases) EXPECT_EQ(p.check(values), finding) << values.front().first;
  // A save that is not the game's document shows nothing bought.
  EXPECT_EQ(kcs::PlayerStanding::of_save("[1, 2]").check({{"Image0", 1}}), F::upgrades_not_bought);
  EXPECT_EQ(kcs::PlayerStanding::of_save("{}").check({{"Image0", 0}, {"stored_coins", 0}}), F::fits);
}

// The cloud save may reach the server after the score: a young score waits.
TEST(RideVerify, AYoungScoreWaitsForTheSaveBeforeItsUpgradesCountAgainstIt) {
  ASSERT_GE(ride().score, 0) << ride().why;
  Judge judge;
  json rec = ride_json();
  rec["settings"]["Image1"] = 2;
  const std::int64_t now = judge.clock().now_us();
  EXPECT_EQ(judge(rec, ride().score, "{}", now - 5 * kcs::Clock::second_us).kind, Kind::deferred);
  EXPECT_EQ(judge(rec, ride().score, "{}", now - 120 * kcs::Clock::second_us).kind, Kind::rejected);
}

TEST(RideVerify, ARideOverTheLongestRideOrTheCpuBudgetIsRefused) {
  ASSERT_GE(ride().score, 0) << ride().why;
  const kcs::RideReplay replay(KC_CONTENT_DIR);
  const std::int64_t frames = ride_json()["end_frame"].get<std::int64_t>();
  const auto long_one = replay.play(ride().recording, {.max_frames = frames - 1, .cpu_seconds = 10});
  EXPECT_EQ(long_one.status, kcs::ReplayStatus::too_long);
  EXPECT_EQ(long_one.frames_run, 0) << "refused before it is played";
  const auto slow_one = replay.play(ride().recording, {.max_frames = frames, .cpu_seconds = 0.01});
  EXPECT_EQ(slow_one.status, kcs::ReplayStatus::over_budget);
  EXPECT_LT(slow_one.frames_run, frames);
}

// The game's singletons are per thread: rides replayed side by side end as
// the same ride replayed alone.
TEST(RideVerify, RidesReplayedOnManyThreadsAtOnceEndAsOneReplayedAlone) {
  ASSERT_GE(ride().score, 0) << ride().why;
  const kcs::RideReplay replay(KC_CONTENT_DIR);
  const auto alone = replay.play(ride().recording, {});
  ASSERT_EQ(alone.status, kcs::ReplayStatus::replayed);
  std::vector<kcs::ReplayResult> results(6);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&] { r = replay.play(ride().recording, {}); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) {
    EXPECT_EQ(r.status, kcs::ReplayStatus::replayed) << r.detail;
    ASSERT_EQ(r.reports.size(), alone.reports.size());
    for (std::size_t i = 0; i < r.reports.size(); ++i) {
      EXPECT_EQ(r.reports[i].score, alone.reports[i].score);
      EXPECT_EQ(r.reports[i].frame, alone.reports[i].frame);
    }
  }
}

}  // namespace test
