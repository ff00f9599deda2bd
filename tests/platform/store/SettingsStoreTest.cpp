#include <gtest/gtest.h>

#include "tests/support/LogAndFiles.h"
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::SettingsStore;
using Step = SettingsStore::SaveStep;

void spill(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

// A file text with a valid checksum around `body` (the lines after the header).
std::string with_checksum(const std::string& body) {
  std::string header = SettingsStore::serialise({});
  header.resize(header.find('\n') + 1);
  std::string text = header + body;
  char crc[32];
  std::snprintf(crc, sizeof crc, "#crc32 %08x\n", static_cast<unsigned>(SettingsStore::checksum(text)));
  return text + crc;
}

// A second store opened on a folder that a live store holds says so in one
// information line and nothing else.
void expect_only_the_other_copy_line(const Log& log) {
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, Log::Level::info);
  EXPECT_EQ(lines[0].text.rfind("Another copy of the game is using the data folder ", 0), 0u) << lines[0].text;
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

}  // namespace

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
  const std::string keys[] = {
      "", "a=b", "line\nbreak", "cr\rkey", "tab\tkey", "#comment", std::string(SettingsStore::max_key_length + 1, 'k')};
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
    EXPECT_EQ(SettingsStore::parse(with_checksum(c.body), &why).has_value(), c.valid) << c.body << why;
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
    spill(dir_ / "settings.kv",
          "\x7f"
          "ELF\x01\x02\n");  // no line reads
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_TRUE(s.snapshot().empty());
    EXPECT_EQ(errors(log).size(), 1u);
    EXPECT_TRUE(fs::exists(dir_ / ("settings.kv.damaged-" + std::to_string(round))));
  }
}

// Files that read are not thrown away: the values are used, one information
// line says how the file was read, nothing is kept aside, and the next save
// writes the ordinary format.
TEST_F(SettingsStoreTest, FilesThatReadAreReadWithALogLine) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& saved)> text;  // from a saved file holding coins=2
    const char* line;
  } cases[] = {
      {"written by hand", [](const std::string&) { return std::string("coins=2\nsound=7\n"); }, "no checksum line"},
      {"checksum line lost", [](const std::string& t) { return t.substr(0, t.rfind("#crc32")); }, "no checksum line"},
      {"CRLF line endings",
       [](const std::string& t) {
         std::string out;
         for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return out;
       },
       "CRLF line endings"},
      {"hand-written with CRLF", [](const std::string&) { return std::string("coins=2\r\nsound=7\r\n"); },
       "no checksum line"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / std::to_string(++n);
    save_two_generations(dir);
    fs::remove(dir / "settings.kv.bak");
    spill(dir / "settings.kv", c.text(slurp(dir / "settings.kv")));
    {
      Log log;
      SettingsStore s(dir, log);
      EXPECT_EQ(s.read("coins"), 2);
      EXPECT_TRUE(errors(log).empty());
      ASSERT_EQ(log.all().size(), 1u);
      EXPECT_NE(log.all()[0].text.find(c.line), std::string::npos) << log.all()[0].text;
      EXPECT_TRUE(s.flush());
    }
    EXPECT_FALSE(fs::exists(dir / "settings.kv.damaged-1"));
    EXPECT_TRUE(SettingsStore::parse(slurp(dir / "settings.kv"), nullptr));
  }
}

// A file of which one line does not read: the good lines are used and the
// whole file is kept aside, so the bad line is not lost either.
TEST_F(SettingsStoreTest, OneBadLineKeepsTheGoodLines) {
  const std::string text = "coins=9\nsound=loud\nImage0=3\n";
  spill(dir_ / "settings.kv", text);
  Log log;
  SettingsStore s(dir_, log);
  EXPECT_EQ(s.read("coins"), 9);
  EXPECT_EQ(s.read("Image0"), 3);
  EXPECT_FALSE(s.has("sound"));
  const auto errs = errors(log);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("1 line does not read"), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find("using the 2 values that read"), std::string::npos) << errs[0];
  EXPECT_EQ(slurp(dir_ / "settings.kv.damaged-1"), text);
}

// Main file and backup both damaged: both are kept aside before anything new
// is written, and later saves (which make new backups) leave them alone.
TEST_F(SettingsStoreTest, BothFilesDamagedAreBothKeptAside) {
  save_two_generations(dir_);
  std::string main_text = slurp(dir_ / "settings.kv");
  main_text[main_text.find("coins=2") + 6] = '7';  // the checksum no longer matches
  const std::string backup_text = "garbage\n";
  spill(dir_ / "settings.kv", main_text);
  spill(dir_ / "settings.kv.bak", backup_text);
  {
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_EQ(s.read("coins"), 7);  // the lines of the main file that read
    const auto errs = errors(log);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("kept as " + (dir_ / "settings.kv.damaged-1").string()), std::string::npos) << errs[0];
    EXPECT_NE(errs[0].find("kept as " + (dir_ / "settings.kv.damaged-2").string()), std::string::npos) << errs[0];
    for (int i = 0; i < 3; ++i) {
      s.write("coins", 10 + i);
      ASSERT_TRUE(s.flush());
    }
  }
  EXPECT_EQ(slurp(dir_ / "settings.kv.damaged-1"), main_text);
  EXPECT_EQ(slurp(dir_ / "settings.kv.damaged-2"), backup_text);
}

// A settings file that is a link to a file that reads (kept in a dotfiles
// folder, say) is read; the saves go to a file of the data folder in the
// link's place, and the target outside the folder is never written.
TEST_F(SettingsStoreTest, ALinkedFileIsReadAndNeverWrittenThrough) {
  fs::create_directories(dir_ / "dotfiles");
  fs::create_directories(dir_ / "data");
  const std::string outside = SettingsStore::serialise({{"coins", 4}});
  spill(dir_ / "dotfiles" / "kovan.kv", outside);
  fs::create_symlink(dir_ / "dotfiles" / "kovan.kv", dir_ / "data" / "settings.kv");
  {
    Log log;
    SettingsStore s(dir_ / "data", log);
    EXPECT_EQ(s.read("coins"), 4);
    EXPECT_TRUE(errors(log).empty());
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_NE(log.all()[0].text.find("is a link to"), std::string::npos) << log.all()[0].text;
    s.write("coins", 5);
    ASSERT_TRUE(s.flush());
    s.write("coins", 6);
  }
  EXPECT_EQ(slurp(dir_ / "dotfiles" / "kovan.kv"), outside);
  EXPECT_EQ(fs::directory_iterator(dir_ / "dotfiles")->path().filename(), "kovan.kv");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "data" / "settings.kv")));
  const auto values = SettingsStore::parse(slurp(dir_ / "data" / "settings.kv"), nullptr);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("coins"), 6);
}

// Anything but a regular file in the settings file's place (a FIFO would
// block a plain open forever) is refused unopened, kept aside, and the store
// starts from the backup.
TEST_F(SettingsStoreTest, NonRegularFileIsRefusedWithoutBlocking) {
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    const fs::path dir = dir_ / kind;
    save_two_generations(dir);
    fs::remove(dir / "settings.kv");
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo((dir / "settings.kv").c_str(), 0644), 0);
    } else {
      fs::create_directories(dir / "settings.kv" / "inside");
    }
    Log log;
    SettingsStore s(dir, log);
    EXPECT_EQ(s.read("coins"), 1);  // the backup's
    const auto errs = errors(log);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("not a regular file"), std::string::npos) << errs[0];
    EXPECT_TRUE(fs::exists(dir / "settings.kv.damaged-1"));
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(fs::is_regular_file(dir / "settings.kv"));
  }
}

// What the store writes it reads back: a write that would make the file
// larger than the size a read accepts is refused with a log line, in the
// session that fills it and in the next.
TEST_F(SettingsStoreTest, TheFileNeverGrowsBeyondWhatAReadAccepts) {
  const auto key = [](int i) {
    std::string k = std::to_string(i);
    return k + std::string(SettingsStore::max_key_length - k.size(), 'k');
  };
  int accepted = 0;
  {
    Log log;
    SettingsStore s(dir_, log);
    while (errors(log).empty()) {
      s.write(key(accepted), -2000000000);
      if (s.has(key(accepted))) ++accepted;
    }
    ASSERT_GT(accepted, 1000);
    EXPECT_NE(errors(log)[0].find("would make the settings file larger than 1048576 bytes"), std::string::npos)
        << errors(log)[0];
    ASSERT_TRUE(s.flush());
  }
  EXPECT_LE(fs::file_size(dir_ / "settings.kv"), SettingsStore::max_file_size);
  Log log;
  SettingsStore s(dir_, log);
  EXPECT_TRUE(log.all().empty());
  EXPECT_EQ(s.snapshot().size(), static_cast<std::size_t>(accepted));
  s.write(key(accepted), 1);
  EXPECT_FALSE(s.has(key(accepted)));
  s.write(key(0), 1);  // a value that makes its line shorter still changes
  EXPECT_EQ(s.read(key(0)), 1);
  EXPECT_EQ(errors(log).size(), 1u);
}

// A file read near the size limit with short values: values that lengthen
// their lines are taken while the file still fits, then refused.
TEST_F(SettingsStoreTest, AFullFileOfShortValuesIsHeldToTheLimit) {
  std::map<std::string, std::int32_t, std::less<>> values;
  char key[16];
  // Lines of ten bytes ("k000123=0\n") up to about 60 bytes short of the limit.
  const std::size_t around = SettingsStore::serialise({}).size();
  for (int i = 0; around + 10 * (i + 1) + 60 < SettingsStore::max_file_size; ++i) {
    std::snprintf(key, sizeof key, "k%06d", i);
    values.emplace(key, 0);
  }
  spill(dir_ / "settings.kv", SettingsStore::serialise(values));
  Log log;
  {
    SettingsStore s(dir_, log);
    ASSERT_TRUE(log.all().empty());
    int grown = 0;
    for (const auto& [k, v] : values) {
      s.write(k, -2000000000);  // ten bytes longer
      if (s.read(k) != -2000000000) break;
      ++grown;
    }
    EXPECT_GE(grown, 1);
    EXPECT_LE(grown, 6);
    EXPECT_EQ(errors(log).size(), 1u);
    ASSERT_TRUE(s.flush());
  }
  EXPECT_LE(fs::file_size(dir_ / "settings.kv"), SettingsStore::max_file_size);
  EXPECT_TRUE(SettingsStore::parse(slurp(dir_ / "settings.kv"), nullptr));
}

// When the last save fails, close() names every value that is not on disk.
TEST_F(SettingsStoreTest, CloseNamesTheValuesThatCouldNotBeSaved) {
  Log log;
  SettingsStore s(dir_, log);
  s.write("coins", 3);
  ASSERT_TRUE(s.flush());
  s.set_write_failure(true);
  s.write("coins", 40);
  s.write("sound", 1);
  const std::string err = s.close();
  EXPECT_NE(err.find("coins=40, sound=1"), std::string::npos) << err;
  EXPECT_NE(err.find(strerror(ENOSPC)), std::string::npos) << err;
  EXPECT_NE(err.find((dir_ / "settings.kv").string()), std::string::npos) << err;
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
      // Read beside the stopped store, which still holds the folder.
      Log restart_log;
      SettingsStore restarted(dir, restart_log);
      EXPECT_EQ(restarted.read("coins"), c.expect);
      expect_only_the_other_copy_line(restart_log);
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
  for (const auto& e : fs::directory_iterator(dir_))  // no temporary file is left
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  {
    Log other;
    EXPECT_EQ(SettingsStore(dir_, other).read("coins"), 1);
    expect_only_the_other_copy_line(other);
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

}  // namespace test
