// Copies of the game running at once on one data folder: one holds the folder
// and saves, the others say so and save nothing, so no copy's coins are
// written over another's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/WindowPlace.h"
#include "platform/core/Log.h"
#include "platform/services/sim/GameServicesFile.h"
#include "platform/store/SettingsStore.h"
#include "tests/reliability/ChildProcess.h"
#include "tests/support/LogAndFiles.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using eng::Log;
using eng::SettingsStore;

void save_coins(const fs::path& folder, std::int32_t coins) {
  Log log;
  SettingsStore s(folder, log);
  s.write("stored_coins", coins);
  ASSERT_TRUE(s.flush());
}

// What one child reported up to its "e" line.
struct Report {
  int holds = -1;
  int errors = -1;
  std::vector<std::int64_t> acks;
  bool ended = false;
};

Report read_report(ChildProcess& child) {
  Report r;
  while (auto l = child.line(20s)) {
    if (l->rfind("h ", 0) == 0) r.holds = std::stoi(l->substr(2));
    if (l->rfind("x ", 0) == 0) r.errors = std::stoi(l->substr(2));
    if (l->rfind("a ", 0) == 0) r.acks.push_back(std::stoll(l->substr(2)));
    if (*l == "e") {
      r.ended = true;
      break;
    }
  }
  return r;
}

// A store child that holds the folder and saves now and then, until killed;
// false when it did not come to hold it.
bool hold_folder(ChildProcess& holder) {
  std::optional<std::string> l;
  while (holder.running() && (l = holder.line(20s)) && l->rfind("w ", 0) != 0) {
  }
  return l.has_value();
}

// The game run headless on the folder, beside the holder: its exit status,
// with what it wrote to standard error in `err`.
int second_game(const TempContent& dir, const std::string& script_text, const std::string& more, const fs::path& err) {
  const fs::path script = dir.data().parent_path() / "script.txt";
  std::ofstream(script) << script_text;
  const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" KC_GAME_BINARY
                              "' --headless --scene s --content-dir '" +
                              dir.content().string() + "' --data-dir '" + dir.data().string() + "' --script '" +
                              script.string() + "' " + more + " >/dev/null 2>'" + err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Six processes earn coins at once on one folder: exactly one holds it, every
// one of its saves succeeds, and the folder ends with its balance; the others
// never save.
TEST(SharedFolder, OneOfSixCopiesSavesAndItsCoinsAreKept) {
  char pattern[] = "/tmp/kc-shared-XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  constexpr std::int32_t start = 1000, earned = 300;
  save_coins(folder, start);

  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < 6; ++i) {
    children.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{KC_STORE_CHILD, folder.string(), "coins", "0", std::to_string(earned)}));
    ASSERT_TRUE(children.back()->running());
  }
  int holders = 0;
  for (auto& child : children) {
    const Report r = read_report(*child);
    ASSERT_TRUE(r.ended) << "a child did not finish";
    EXPECT_EQ(r.errors, 0);
    if (r.holds == 1) {
      ++holders;
      ASSERT_FALSE(r.acks.empty());
      EXPECT_EQ(r.acks.back(), start + earned);  // its last save, acknowledged
      EXPECT_EQ(r.acks.size(), static_cast<std::size_t>(earned / 10));
    } else {
      EXPECT_EQ(r.holds, 0);
      EXPECT_TRUE(r.acks.empty()) << "a copy that does not hold the folder saved";
    }
  }
  EXPECT_EQ(holders, 1);
  for (auto& child : children) child->kill_now();

  const auto values = SettingsStore::parse(slurp(folder / "settings.kv"), nullptr);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("stored_coins"), start + earned);
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  fs::remove_all(folder);
}

// The game started while another copy holds its folder: it plays, says in one
// line at exit what it did not save and why, exits with the unsaved status,
// and the first copy's progress is as it was.
TEST(SharedFolder, ASecondGameSaysSoAndSavesNothing) {
  TempContent dir;
  dir.scene("s", R"({"objects": [{"name": "A", "position": [1, 2]}]})");
  save_coins(dir.data(), 40);
  ChildProcess holder({KC_STORE_CHILD, dir.data().string(), "linger", "0", "1"});
  ASSERT_TRUE(hold_folder(holder)) << "the holding process did not start";
  const fs::path err = dir.data().parent_path() / "stderr.txt";
  EXPECT_EQ(second_game(dir, "set stored_coins 7\nframes 2\nquit\n", "", err), 3);
  const std::string text = slurp(err);
  EXPECT_EQ(text, "kovan-cycling: settings could not be saved to " + (dir.data() / "settings.kv").string() +
                      " (another copy of the game is using " + dir.data().string() + "); not saved: stored_coins=7\n");
  holder.kill_now();
  const auto values = SettingsStore::parse(slurp(dir.data() / "settings.kv"), nullptr);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("stored_coins"), 40);
}

// A second copy told to go online plays offline: the online client's account
// and queue of posts are files of the folder the first copy holds.
TEST(SharedFolder, ASecondGameDoesNotGoOnline) {
  TempContent dir;
  dir.scene("s", R"({"objects": [{"name": "A", "position": [1, 2]}]})");
  ChildProcess holder({KC_STORE_CHILD, dir.data().string(), "linger", "0", "1"});
  ASSERT_TRUE(hold_folder(holder)) << "the holding process did not start";
  const fs::path out = dir.data().parent_path() / "log.txt";
  // Port 9 (discard) has no listener on loopback: nothing is reached either way.
  second_game(dir, "frames 2\nquit\n", "--services http://127.0.0.1:9 --verbose", out);
  EXPECT_NE(slurp(out).find("this copy does not go online"), std::string::npos) << slurp(out);
  holder.kill_now();
  // The holder's own saves come and go beside: only the online files matter.
  for (const auto& e : fs::directory_iterator(dir.data()))
    EXPECT_FALSE(e.path().filename().string().starts_with("services_")) << e.path();
}

// A copy that does not hold the folder reads its other files and leaves them
// as they are, damaged ones included.
TEST(SharedFolder, TheOtherFilesAreLeftToTheHolder) {
  char pattern[] = "/tmp/kc-shared-XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  std::ofstream(folder / "window.json") << "{\"x\": 1,";
  std::ofstream(folder / "game_services.json") << "[not an object]";
  Log log;
  EXPECT_EQ(eng::read_window_place(folder, eng::WindowPlace{}, log, false).w, 1280);
  eng::GameServicesFile services(folder, log, false);
  auto contents = services.load();
  contents.unlocked.push_back("a");
  services.save(contents);
  EXPECT_EQ(errors(log).size(), 2u);  // each damage is still reported
  EXPECT_EQ(slurp(folder / "window.json"), "{\"x\": 1,");
  EXPECT_EQ(slurp(folder / "game_services.json"), "[not an object]");
  EXPECT_FALSE(fs::exists(folder / "window.json.damaged-1"));
  EXPECT_FALSE(fs::exists(folder / "game_services.json.damaged-1"));
  fs::remove_all(folder);
}

}  // namespace test
