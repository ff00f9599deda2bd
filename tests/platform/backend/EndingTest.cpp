// The game's ends other than its own quit: a signal that asks it to end, and a
// library ending the process with exit() (Xlib, when the X server goes
// away). Each makes the last save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/LastSave.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "tests/reliability/ChildProcess.h"
#include "tests/support/LogAndFiles.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::int32_t saved_coins(const fs::path& data) {
  const auto values = eng::SettingsStore::parse(slurp(data / "settings.kv"), nullptr);
  return values && values->count("stored_coins") ? values->at("stored_coins") : -1;
}

}  // namespace

// Each signal that asks a program to end stops a running game through its own
// end: it exits (not killed) with 128 + the signal, its progress saved.
TEST(Ending, SignalsEndTheGameWithItsLastSave) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    TempContent dir;
    dir.scene("s", R"({"objects": [{"name": "A", "position": [1, 2]}]})");
    const fs::path script = dir.data().parent_path() / "script.txt";
    std::ofstream(script) << "set stored_coins 7\ndump\n";
    // A day of frames after the script: the game runs until the signal comes.
    ChildProcess game({"/usr/bin/env", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", KC_GAME_BINARY,
                       "--headless", "--scene", "s", "--content-dir", dir.content().string(), "--data-dir",
                       dir.data().string(), "--script", script.string(), "--seconds", "86400"});
    ASSERT_TRUE(game.running());
    const auto dumped = game.line(30s);
    ASSERT_TRUE(dumped && dumped->front() == '{') << "the game did not run its script";
    game.signal(sig);
    EXPECT_EQ(game.wait_exit(), 128 + sig);
    EXPECT_EQ(saved_coins(dir.data()), 7);
  }
}

// A library's exit() while the game runs still saves what was written just
// before, which the writer thread had no time to save.
TEST(Ending, AnExitFromALibraryMakesTheLastSave) {
  TempContent dir;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    eng::Log log;
    eng::SettingsStore store(dir.data(), log);
    const eng::LastSave guard(store);
    store.write("stored_coins", 41);
    std::exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(saved_coins(dir.data()), 41);
}

}  // namespace test
