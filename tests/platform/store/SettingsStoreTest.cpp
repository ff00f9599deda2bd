#include <gtest/gtest.h>

#include "tests/support/LogAndFiles.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::SettingsStore;
using Step = SettingsStore::SaveStep;

using test::errors;
using test::slurp;

void spill(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A file text with a valid checksum around `body` (the lines after the header).
std::string with_checksum(const std::string& body) {
  std::string header = SettingsStore::serialise({});
  header.resize(header.find('\n') + 1);
  std::string text = header + body;
  char crc[32];
  std::snprintf(crc, sizeof crc, "#crc32 %08x\n",
                static_cast<unsigned>(SettingsStore::checksum(text)));
  return text + crc;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kc-store-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Two saves: the main file holds coins=2, its backup coins=1.
  void save_two_generations(const fs::path& dir) {
    Log log;
    SettingsStore s(dir, log);
    s.write("coins", 1);
    ASSERT_TRUE(s.flush());
    s.write("coins", 2);
    ASSERT_TRUE(s.flush());
  }

  fs::path dir_;
};

TEST_F(SettingsStoreTest, AbsentKeysReadZeroAndValuesSurviveAReopen) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  {
    Log log;
    SettingsStore s(dir_ / "nested" / "folder", log);  // created on demand
    EXPECT_EQ(s.read("stored_coins"), 0);
    EXPECT_FALSE(s.has("stored_coins"));
    EXPECT_EQ(s.file(), dir_ / "nested" / "folder" / "settings.kv");
    s.write("stored_coins", 0);
    EXPECT_TRUE(s.has("stored_coins"));
    s.write("min", lo);
    s.write("max", hi);
    s.write("with space", -7);
    s.write(
        "\xc3\xa7"
        "ay",
        3);
    EXPECT_TRUE(errors(log).empty());
  }  // saved by the destructor
  Log log;
  SettingsStore s(dir_ / "nested" / "folder", log);
  using Snap = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(s.snapshot(), (Snap{{"max", hi},
                                {"min", lo},
                                {"stored_coins", 0},
                                {"with space", -7},
                                {"\xc3\xa7"
                                 "ay",
                                 3}}));
  EXPECT_TRUE(s.has("stored_coins"));
  EXPECT_FALSE(s.has("absent"));
  EXPECT_TRUE(log.all().empty());
}

TEST_F(SettingsStoreTest, PersistsAcrossProcesses) {
  // A child that is killed right after flush() (the focus-loss save), and one
  // that exits normally without flushing (the exit save).
  struct Case {
    const char* name;
    bool flush_then_kill;
  } cases[] = {{"flushed then killed", true}, {"plain exit", false}};
  int value = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++value;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      {
        Log log;
        SettingsStore s(dir_, log);
        s.write("stored_coins", value);
        if (c.flush_then_kill) {
          s.flush();
          ::kill(::getpid(), SIGKILL);
        }
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WIFSIGNALED(status), c.flush_then_kill);
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_EQ(s.read("stored_coins"), value);
    EXPECT_TRUE(errors(log).empty());
  }
}

TEST_F(SettingsStoreTest, WriterThreadSavesWithoutFlushAndCoalescesBursts) {
  Log log;
  SettingsStore s(dir_, log);
  std::atomic<int> saves{0};
  s.set_step_hook([&](Step st) {
    if (st == Step::folder_flushed) ++saves;
    return true;
  });
  for (int i = 1; i <= 10000; ++i) s.write("arrived", i);  // a burst of frames

  // The writer thread alone gets the last value to the file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::int32_t on_disk = 0;
  while (on_disk != 10000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Log other_log;
    on_disk = SettingsStore(dir_, other_log).read("arrived");
  }
  EXPECT_EQ(on_disk, 10000);
  EXPECT_LE(saves.load(), 2);

  // Rewriting the same values changes nothing, so nothing is saved again.
  // (The file may show the value before the writer's save has finished its
  // last step: let that save end first.)
  EXPECT_TRUE(s.flush());
  const int before = saves.load();
  for (int i = 0; i < 100; ++i) s.write("arrived", 10000);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(saves.load(), before);
  s.set_step_hook({});
}

TEST_F(SettingsStoreTest, RefusesKeysThatTheFileCannotHold) {
  const std::string keys[] = {"",
                              "a=b",
                              "line\nbreak",
                              "cr\rkey",
                              "tab\tkey",
                              "#comment",
                              std::string(SettingsStore::max_key_length + 1, 'k')};
  Log log;
  {
    SettingsStore s(dir_, log);
    s.write(std::string(SettingsStore::max_key_length, 'k'), 1);  // longest allowed
    for (const auto& k : keys) {
      s.write(k, 5);
      EXPECT_FALSE(s.has(k)) << k;
    }
  }
  EXPECT_EQ(errors(log).size(), std::size(keys));
  Log reopened;
  SettingsStore s(dir_, reopened);
  EXPECT_EQ(s.snapshot().size(), 1u);
  EXPECT_TRUE(errors(reopened).empty());
}

TEST_F(SettingsStoreTest, ParseRejectsEveryMalformedLine) {
  struct Case {
    const char* body;
    bool valid;
  } cases[] = {
      {"", true},
      {"a=1\nb=-2147483648\nc=2147483647\n", true},
      {"k=007\n", true},
      {"a=1\na=2\n", false},  // duplicate
      {"a=2147483648\n", false},
      {"a=+5\n", false},
      {"a= 5\n", false},
      {"a=\n", false},
      {"a\n", false},
      {"=4\n", false},
      {"a=1x\n", false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(SettingsStore::parse(with_checksum(c.body), &why).has_value(), c.valid)
        << c.body << why;
  }
  EXPECT_FALSE(SettingsStore::parse("\n", nullptr));
  EXPECT_FALSE(SettingsStore::parse("#crc32 00000000\n", nullptr));
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedKeptAsideAndTheBackupUsed) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"flipped bit", [](std::string& t) { t[t.size() / 2] ^= 0x04; }},
      {"flipped checksum digit", [](std::string& t) { t[t.size() - 2] ^= 0x01; }},
      {"truncated", [](std::string& t) { t.resize(t.size() / 2); }},
      {"empty", [](std::string& t) { t.clear(); }},
      {"checksum line lost", [](std::string& t) { t.resize(t.rfind("#crc32")); }},
      {"garbage",
       [](std::string& t) {
         t = "\x7f"
             "ELF\x01\x02";
       }},
      {"bad line with valid checksum", [](std::string& t) { t = with_checksum("coins=two\n"); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / std::to_string(++n);
    save_two_generations(dir);
    std::string text = slurp(dir / "settings.kv");
    c.damage(text);
    spill(dir / "settings.kv", text);
    {
      Log log;
      SettingsStore s(dir, log);
      EXPECT_EQ(s.read("coins"), 1);  // the backup's value
      const auto errs = errors(log);
      ASSERT_EQ(errs.size(), 1u);
      EXPECT_NE(errs[0].find((dir / "settings.kv").string()), std::string::npos) << errs[0];
      EXPECT_EQ(slurp(dir / "settings.kv.damaged-1"), text);
    }
    Log log;  // the recovered values were written back: a clean start
    SettingsStore s(dir, log);
    EXPECT_EQ(s.read("coins"), 1);
    EXPECT_TRUE(log.all().empty());
  }
}

TEST_F(SettingsStoreTest, DamageWithoutBackupStartsEmptyAndEachDamageIsKept) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    fs::remove(dir_ / "settings.kv.bak");
    spill(dir_ / "settings.kv", "coins=9\n");  // no checksum
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_FALSE(s.has("coins"));
    EXPECT_EQ(errors(log).size(), 1u);
    EXPECT_TRUE(fs::exists(dir_ / ("settings.kv.damaged-" + std::to_string(round))));
  }
}

TEST_F(SettingsStoreTest, MissingMainFileFallsBackToTheBackup) {
  save_two_generations(dir_);
  fs::remove(dir_ / "settings.kv");
  spill(dir_ / "settings.kv.tmp", "half a save");
  Log log;
  SettingsStore s(dir_, log);
  EXPECT_EQ(s.read("coins"), 1);
  EXPECT_TRUE(errors(log).empty());
  EXPECT_EQ(log.all().size(), 1u);                     // an information line
  EXPECT_FALSE(fs::exists(dir_ / "settings.kv.tmp"));  // the cut-short save is cleared
}

TEST_F(SettingsStoreTest, SaveStoppedAtAnyStepLeavesALoadableFile) {
  // As if the process died at that step: the old or the new value, never damage.
  struct Case {
    Step step;
    std::int32_t expect;
  } cases[] = {{Step::begin, 1},
               {Step::temp_written, 1},
               {Step::temp_flushed, 1},
               {Step::renamed, 2},
               {Step::folder_flushed, 2}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    const fs::path dir = dir_ / std::to_string(++n);
    Log log;
    SettingsStore s(dir, log);
    s.write("coins", 1);
    ASSERT_TRUE(s.flush());
    s.set_step_hook([&](Step st) { return st != c.step; });
    s.write("coins", 2);
    EXPECT_FALSE(s.flush());
    {
      Log restart_log;
      SettingsStore restarted(dir, restart_log);
      EXPECT_EQ(restarted.read("coins"), c.expect);
      EXPECT_TRUE(restart_log.all().empty());
    }
    s.set_step_hook({});
    EXPECT_TRUE(s.flush());  // the unsaved change is retried
    Log after_log;
    EXPECT_EQ(SettingsStore(dir, after_log).read("coins"), 2);
    EXPECT_TRUE(log.all().empty());
  }
}

TEST_F(SettingsStoreTest, FailedSavesLogOnceKeepTheFileAndRetry) {
  Log log;
  SettingsStore s(dir_, log);
  s.write("coins", 1);
  ASSERT_TRUE(s.flush());

  s.set_write_failure(true);
  for (int i = 2; i <= 4; ++i) {
    s.write("coins", i);
    EXPECT_FALSE(s.flush());
  }
  EXPECT_EQ(s.read("coins"), 4);  // the game plays on with the value in memory
  const auto errs = errors(log);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find(s.file().string()), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "settings.kv.tmp"));
  {
    Log other;
    EXPECT_EQ(SettingsStore(dir_, other).read("coins"), 1);
    EXPECT_TRUE(other.all().empty());
  }

  s.set_write_failure(false);
  EXPECT_TRUE(s.flush());
  EXPECT_TRUE(log.contains("Settings saved again to " + s.file().string() + "."));
  {
    Log other;
    EXPECT_EQ(SettingsStore(dir_, other).read("coins"), 4);
  }

  // After a success in between, a new failure is reported again.
  s.set_write_failure(true);
  s.write("coins", 5);
  EXPECT_FALSE(s.flush());
  EXPECT_EQ(errors(log).size(), 2u);
  s.set_write_failure(false);
}

}  // namespace
