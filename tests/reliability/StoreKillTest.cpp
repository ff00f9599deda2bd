// The settings store against sudden death: a child process writes a known
// sequence while it is killed at random moments and at each step of a save,
// then the store is loaded and every key is checked. Short by default; with
// KC_SOAK=1 in the environment the campaign runs thousands of kills.
#include <gtest/gtest.h>

#include "tests/support/LogAndFiles.h"
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "tests/reliability/ChildProcess.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using eng::Log;
using eng::SettingsStore;
using Step = SettingsStore::SaveStep;

constexpr int keys = 7;
constexpr std::int64_t per_run = 20000;  // values one child may write

bool soak() {
  const char* v = std::getenv("KC_SOAK");
  return v && *v && std::string(v) != "0";
}

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/kc-kill-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What the store in `folder` may hold after any kill, and the check of it.
class Campaign {
 public:
  explicit Campaign(fs::path folder) : folder_(std::move(folder)) {}

  std::int64_t base() const { return base_; }
  // The child of the next run starts; its values are base()..base()+count-1.
  void begin_run(std::int64_t count) {
    run_base_ = base_;
    upper_ = base_ + count;
  }
  // Every value up to `i` of this run is on disk.
  void acknowledged(std::int64_t i) {
    ++acks_;
    for (int j = 0; j < keys; ++j) {
      const std::int64_t v = i - ((i - j) % keys + keys) % keys;
      if (v >= run_base_) floor_[j] = std::max(floor_[j], v);
    }
  }
  // Loads the store as the next start of the game would and checks every key.
  void check(const std::string& after) {
    Log log;
    {
      SettingsStore store(folder_, log);
      ++loaded_;
      const auto errs = errors(log);
      if (!errs.empty()) {
        ++unreadable_;
        if (reported_++ < 5) ADD_FAILURE() << after << ": the store did not load cleanly: " << errs.front();
      }
      std::array<bool, keys> seen{};
      for (const auto& [key, value] : store.snapshot()) {
        const int j = key.size() == 2 && key[0] == 'k' ? key[1] - '0' : -1;
        if (j < 0 || j >= keys) {
          ++bad_;
          if (reported_++ < 5) ADD_FAILURE() << after << ": unexpected key \"" << key << "\"";
          continue;
        }
        seen[j] = true;
        ++checked_;
        if (value % keys != j || value >= upper_) {
          ++bad_;
          if (reported_++ < 5) ADD_FAILURE() << after << ": " << key << "=" << value << " was never written";
        } else if (value < floor_[j]) {
          ++lost_;
          if (reported_++ < 5)
            ADD_FAILURE() << after << ": " << key << "=" << value << " went back behind " << floor_[j];
        } else {
          floor_[j] = value;  // it is on disk: no later start may show less
        }
      }
      for (int j = 0; j < keys; ++j) {
        if (floor_[j] > 0 && !seen[j]) {
          ++lost_;
          if (reported_++ < 5) ADD_FAILURE() << after << ": k" << j << " is gone (was " << floor_[j] << ")";
        }
      }
    }
    base_ = upper_;
  }
  // After a clean exit whose last value was `last`, every key holds its last value.
  void expect_complete(std::int64_t last) {
    for (int j = 0; j < keys; ++j) {
      const std::int64_t v = last - ((last - j) % keys + keys) % keys;
      if (v >= run_base_ && floor_[j] != v) {
        ++lost_;
        if (reported_++ < 5) ADD_FAILURE() << "clean exit: k" << j << " holds " << floor_[j] << ", not " << v;
      }
    }
  }

  int loaded() const { return loaded_; }
  long checked() const { return checked_; }
  long acks() const { return acks_; }
  int unreadable() const { return unreadable_; }
  int lost() const { return lost_; }
  int bad() const { return bad_; }

 private:
  fs::path folder_;
  std::int64_t base_ = 1, run_base_ = 1, upper_ = 1;
  std::array<std::int64_t, keys> floor_{};
  int loaded_ = 0, unreadable_ = 0, lost_ = 0, bad_ = 0, reported_ = 0;
  long checked_ = 0, acks_ = 0;
};

// Notes an acknowledgement line of the child.
void note(Campaign& c, const std::string& line) {
  if (line.rfind("a ", 0) == 0) c.acknowledged(std::stoll(line.substr(2)));
}

std::vector<std::string> child_args(const Campaign& c, const fs::path& folder, const char* mode, std::int64_t count) {
  return {KC_STORE_CHILD, folder.string(), mode, std::to_string(c.base()), std::to_string(count)};
}

}  // namespace

TEST(StoreKill, CampaignLosesNothing) {
  const bool long_run = soak();
  const int random_kills = long_run ? 1500 : 30;
  const int step_kills_each = long_run ? 300 : 6;  // per save step
  const int clean_exits = long_run ? 50 : 3;
  const int lingers = long_run ? 20 : 2;
  constexpr int steps = 5;

  TempFolder dir;
  const fs::path folder = dir.path() / "data";
  Campaign c(folder);
  std::mt19937 rng(20240611u);
  int kills = 0;
  std::array<int, steps> at_step{};
  const auto started = std::chrono::steady_clock::now();

  // The kinds of run, shuffled so that every kind follows every other.
  enum Kind { random_kill, step_kill, clean_exit, linger };
  std::vector<std::pair<Kind, int>> plan;
  for (int i = 0; i < random_kills; ++i) plan.emplace_back(random_kill, 0);
  for (int s = 0; s < steps; ++s)
    for (int i = 0; i < step_kills_each; ++i) plan.emplace_back(step_kill, s);
  for (int i = 0; i < clean_exits; ++i) plan.emplace_back(clean_exit, 0);
  for (int i = 0; i < lingers; ++i) plan.emplace_back(linger, 0);
  std::shuffle(plan.begin(), plan.end(), rng);

  for (const auto& [kind, step] : plan) {
    if (kind == random_kill) {
      c.begin_run(per_run);
      test::ChildProcess child(child_args(c, folder, "random", per_run));
      ASSERT_TRUE(child.running());
      // A quarter of the kills land while the child starts and loads.
      if (rng() % 4 != 0) {
        const auto ready = child.line(10s);
        ASSERT_TRUE(ready && *ready == "r") << "the child did not start";
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rng() % 200);
      while (std::chrono::steady_clock::now() < until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (auto l = child.line(std::max(left, 1ms))) note(c, *l);
      }
      child.kill_now();
      for (const auto& l : child.drain()) note(c, l);
      ++kills;
      c.check("random kill " + std::to_string(kills));
    } else if (kind == step_kill) {
      c.begin_run(per_run);
      const int nth = 1 + static_cast<int>(rng() % 3);
      auto args = child_args(c, folder, "step", per_run);
      args.push_back(std::to_string(step));
      args.push_back(std::to_string(nth));
      test::ChildProcess child(args);
      ASSERT_TRUE(child.running());
      bool stopped = false;
      while (auto l = child.line(10s)) {
        note(c, *l);
        if (*l == "s " + std::to_string(step)) {
          stopped = true;
          break;
        }
        ASSERT_NE(*l, "e") << "no save reached step " << step;
      }
      ASSERT_TRUE(stopped) << "the child never reached step " << step;
      child.kill_now();
      for (const auto& l : child.drain()) note(c, l);
      ++kills;
      ++at_step[static_cast<std::size_t>(step)];
      c.check("kill at save step " + std::to_string(step));
    } else if (kind == clean_exit) {
      constexpr std::int64_t count = 500;
      c.begin_run(count);
      test::ChildProcess child(child_args(c, folder, "clean", count));
      ASSERT_TRUE(child.running());
      ASSERT_EQ(child.wait_exit(), 0);
      std::int64_t last = -1;
      for (const auto& l : child.drain())
        if (l.rfind("d ", 0) == 0) last = std::stoll(l.substr(2));
      ASSERT_EQ(last, c.base() + count - 1);
      c.check("clean exit");
      c.expect_complete(last);
    } else {
      // A value written and not flushed is on disk a second later.
      c.begin_run(1);
      test::ChildProcess child(child_args(c, folder, "linger", 1));
      ASSERT_TRUE(child.running());
      std::optional<std::string> l;
      while ((l = child.line(10s)) && l->rfind("w ", 0) != 0) {
      }
      ASSERT_TRUE(l) << "the child did not write";
      std::this_thread::sleep_for(1s);
      child.kill_now();
      ++kills;
      c.acknowledged(std::stoll(l->substr(2)));
      c.check("kill a second after a write");
    }
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "store kill campaign: %d kills (%d random, at save steps begin/temp_written/temp_flushed/"
      "renamed/folder_flushed %d/%d/%d/%d/%d, %d a second after a write), %d clean exits, "
      "%d stores loaded, %ld keys checked, %ld acknowledged saves, %d unreadable stores, "
      "%d lost values, %d unwritten values, %.1f s\n",
      kills, random_kills, at_step[0], at_step[1], at_step[2], at_step[3], at_step[4], lingers, clean_exits, c.loaded(),
      c.checked(), c.acks(), c.unreadable(), c.lost(), c.bad(), seconds);
  EXPECT_EQ(c.unreadable(), 0);
  EXPECT_EQ(c.lost(), 0);
  EXPECT_EQ(c.bad(), 0);
  EXPECT_GT(c.acks(), 0);
}

// One key written every frame (60 a second for 3 s) is saved a few times a
// second, not once a write, and the last value is kept.
TEST(StoreKill, PerFrameWritesAreCoalesced) {
  TempFolder dir;
  Log log;
  std::atomic<int> renames{0};
  {
    SettingsStore store(dir.path(), log);
    store.set_step_hook([&renames](Step s) {
      if (s == Step::renamed) ++renames;
      return true;
    });
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 180; ++frame) {
      store.write("distance", frame);
      std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 1000000 / 60));
    }
    ASSERT_TRUE(store.flush());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("per-frame writes: 180 writes in %.2f s, %d file replacements (%.1f a second)\n", seconds,
                renames.load(), renames.load() / seconds);
    // The writer wakes once a poll interval; one more for the final flush.
    const int most = static_cast<int>(seconds * 1000 / SettingsStore::poll_interval.count()) + 2;
    EXPECT_LE(renames.load(), most);
    EXPECT_GE(renames.load(), 2) << "the writes were not saved while they came";
  }
  const auto values = SettingsStore::parse(slurp(dir.path() / "settings.kv"), nullptr);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("distance"), 179);
}

// A save that cannot be written gives one log line, the game keeps its values
// in memory and plays on, the saved file stays as it was, and the store saves
// again once writing works.
TEST(StoreKill, FailedWritesKeepTheFile) {
  struct Case {
    const char* name;
    bool injected;  // set_write_failure; otherwise the data folder's place is taken by a file
  };
  for (const Case& k : {Case{"full disk", true}, Case{"unwritable folder", false}}) {
    SCOPED_TRACE(k.name);
    TempFolder dir;
    Log log;
    SettingsStore store(dir.path(), log);
    store.write("stored_coins", 40);
    ASSERT_TRUE(store.flush());
    const std::string good = slurp(store.file());
    // The folder moved away and a file in its place: nothing can be created
    // there, not even by root.
    const fs::path moved = dir.path().string() + ".moved";
    if (k.injected) {
      store.set_write_failure(true);
    } else {
      fs::rename(dir.path(), moved);
      std::ofstream(dir.path()) << "a file, not a folder";
    }
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 90; ++frame) {  // 1.5 s: past a retry
      store.write("stored_coins", 41 + frame);
      if (frame % 30 == 0) {
        EXPECT_FALSE(store.flush());
      }
      std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 1000000 / 60));
    }
    EXPECT_EQ(store.read("stored_coins"), 130);
    EXPECT_EQ(errors(log).size(), 1u) << (errors(log).empty() ? "" : errors(log).back());
    EXPECT_EQ(slurp(k.injected ? store.file() : moved / "settings.kv"), good);

    if (k.injected) {
      store.set_write_failure(false);
    } else {
      fs::remove(dir.path());
      fs::rename(moved, dir.path());
    }
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(errors(log).size(), 1u);
    const auto values = SettingsStore::parse(slurp(store.file()), nullptr);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("stored_coins"), 130);
  }
}

}  // namespace test
