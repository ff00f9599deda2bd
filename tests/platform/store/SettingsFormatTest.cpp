// The settings file's formats: a file of each format the store knows is read
// by that format's reader (fixtures/settings-format-N.kv, one per format), and
// a file of a newer format is left exactly as it is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/LogAndFiles.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::SettingsStore;
using Values = std::map<std::string, std::int32_t, std::less<>>;

const fs::path fixtures = fs::path(KC_STORE_FIXTURES);

class SettingsFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kc-format-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The fixture copied in as the data folder's settings file; its bytes.
  std::string install(const char* fixture) {
    fs::copy_file(fixtures / fixture, dir_ / "settings.kv");
    return slurp(dir_ / "settings.kv");
  }
  bool any_kept_aside() const {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
  }

  fs::path dir_;
};

const Values format_1_values = {{"HelpCounter", 2}, {"HighestDistance", 1520}, {"Image0", 3},
                                {"Image3", 5},      {"arrived", 700},          {"chance", 0},
                                {"sound", 7},       {"stored_coins", 40210}};

}  // namespace

// Today's format: read as it is, written byte for byte the same.
TEST_F(SettingsFormatTest, FormatOneIsReadAndWrittenUnchanged) {
  const std::string text = install("settings-format-1.kv");
  EXPECT_EQ(SettingsStore::format_of(text), 1);
  EXPECT_EQ(SettingsStore::serialise(format_1_values), text);
  {
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_EQ(s.snapshot(),
              (std::vector<std::pair<std::string, std::int32_t>>(format_1_values.begin(), format_1_values.end())));
    EXPECT_TRUE(log.all().empty());
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.close(), "");
  }
  EXPECT_EQ(slurp(dir_ / "settings.kv"), text);  // nothing changed, nothing rewritten
  EXPECT_FALSE(any_kept_aside());
}

// A file that a newer version of the game wrote is not damage: it is not
// read, kept aside or replaced, and this copy says once that it plays without
// saving; at exit it names what it could not save.
TEST_F(SettingsFormatTest, NewerFormatIsLeftAsItIs) {
  const std::string text = install("settings-format-2.kv");
  EXPECT_EQ(SettingsStore::format_of(text), 2);
  std::string why;
  EXPECT_FALSE(SettingsStore::parse(text, &why));
  EXPECT_EQ(why, "written by a newer version of the game (format 2)");
  {
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_TRUE(s.holds_folder());
    EXPECT_TRUE(s.snapshot().empty());
    EXPECT_TRUE(errors(log).empty());
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_NE(log.all()[0].text.find("was written by a newer version of the game (format 2); it is left as it is"),
              std::string::npos)
        << log.all()[0].text;
    EXPECT_TRUE(s.flush());  // nothing written yet: nothing is unsaved
    s.write("stored_coins", 5);
    EXPECT_FALSE(s.flush());
    const std::string err = s.close();
    EXPECT_NE(err.find("settings.kv was written by a newer version of the game (format 2)"), std::string::npos) << err;
    EXPECT_NE(err.find("not saved: stored_coins=5"), std::string::npos) << err;
  }
  EXPECT_EQ(slurp(dir_ / "settings.kv"), text);
  EXPECT_FALSE(fs::exists(dir_ / "settings.kv.bak"));
  EXPECT_FALSE(any_kept_aside());
}

// The header and the checksum line are the same in every format, so damage to
// a newer file, or a header of no known kind, is still told as damage: kept
// aside, and the backup used.
TEST_F(SettingsFormatTest, DamageIsToldFromANewerFormat) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;  // the format-2 fixture, changed
    const char* why;
  } cases[] = {
      {"a newer file with a flipped byte", [](std::string t) { return t.replace(t.find("40210"), 1, "9"); },
       "checksum mismatch"},
      {"its version digit flipped", [](std::string t) { return t.replace(t.find(" 2\n"), 2, " 3"); },
       "checksum mismatch"},
      {"another program's header",
       [](std::string) {
         std::string body = "#other-game settings 1\nstored_coins=1\n";
         char crc[32];
         std::snprintf(crc, sizeof crc, "#crc32 %08x\n", static_cast<unsigned>(SettingsStore::checksum(body)));
         return body + crc;
       },
       "unknown format"},
      {"a newer header without its checksum line", [](std::string t) { return t.substr(0, t.rfind("#crc32")); },
       "no checksum line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "settings.kv.bak", std::ios::binary) << SettingsStore::serialise({{"stored_coins", 7}});
    const std::string text = c.damage(slurp(fixtures / "settings-format-2.kv"));
    std::ofstream(dir_ / "settings.kv", std::ios::binary) << text;
    Log log;
    SettingsStore s(dir_, log);
    EXPECT_EQ(s.read("stored_coins"), 7);
    const auto errs = errors(log);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find(std::string("is damaged (") + c.why + ")"), std::string::npos) << errs[0];
    EXPECT_EQ(slurp(dir_ / "settings.kv.damaged-1"), text);
  }
}

}  // namespace test
