// Bad inputs, end to end with the game binary: each gets one clear message (on
// standard error when it is fatal), a non-zero exit where fatal, never a crash
// and never lost progress.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "tests/support/TempContent.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

struct GameRun {
  int code = -1;  // exit code; -1 when a signal ended the game
  std::string out, err;
};

// Runs the game headless on the folders of `dir` with `args` appended.
GameRun run_game(const test::TempContent& dir, const std::string& args) {
  const fs::path out = dir.data().parent_path() / "stdout.txt";
  const fs::path err = dir.data().parent_path() / "stderr.txt";
  const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" KC_GAME_BINARY
                              "' --headless --content-dir '" + dir.content().string() + "' --data-dir '" +
                              dir.data().string() + "' " + args + " >'" + out.string() + "' 2>'" +
                              err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  GameRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

const char* const minimal_scene = R"({"objects": [{"name": "A", "position": [1, 2]}]})";

TEST(BadInput, EachGetsOneClearMessage) {
  struct Case {
    const char* name;
    const char* scene;   // the scene "s", or nullptr for the minimal one
    const char* script;  // written to a file and passed with --script, or nullptr
    const char* args;
    int code;
    const char* message;  // the one line on standard error
  };
  const Case cases[] = {
      {"broken JSON", R"({"objects": [{"name": "A",)", nullptr, "--scene s", 1, "s.json: not valid JSON"},
      {"unknown class", R"({"objects": [{"name": "A", "components": [{"class": "Rocket"}]}]})", nullptr,
       "--scene s", 1, "s.json: object \"A\", class \"Rocket\": unknown class"},
      {"wrong type", R"({"objects": [{"name": "A", "rotation": "left"}]})", nullptr, "--scene s", 1,
       "s.json: object \"A\", field \"rotation\": expected a number"},
      {"missing picture", R"({"objects": [{"name": "A", "components": [{"class": "Sprite", "picture": "nope.svg"}]}]})",
       nullptr, "--scene s", 1, "picture \"nope.svg\" not found"},
      {"missing sound", R"({"objects": [{"name": "A", "components": [{"class": "AudioSource", "clip": "nope.ogg"}]}]})",
       nullptr, "--scene s", 1, "sound \"nope.ogg\" not found"},
      {"missing scene", nullptr, nullptr, "--scene nowhere", 1, "nowhere.json: cannot open the scene file"},
      {"unknown flag", nullptr, nullptr, "--scene s --jump", 2, "kovan-cycling: unknown option \"--jump\""},
      {"bad script line", nullptr, "wait 1\njump high\n", "--scene s", 2,
       "kovan-cycling: script line 2: unknown command \"jump\""},
      {"bad script value", nullptr, "set stored_coins many\n", "--scene s", 2,
       "kovan-cycling: script line 1: set takes a key and a whole number (set KEY VALUE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempContent dir;
    dir.scene("s", c.scene ? c.scene : minimal_scene);
    std::string args = c.args;
    if (c.script) {
      const fs::path script = dir.data().parent_path() / "script.txt";
      std::ofstream(script) << c.script;
      args += " --script '" + script.string() + "'";
    }
    const GameRun r = run_game(dir, args);
    EXPECT_EQ(r.code, c.code) << r.err;
    const auto err = lines(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_NE(err.front().find(c.message), std::string::npos) << err.front();
    EXPECT_EQ(err.front().rfind("kovan-cycling: ", 0), 0u) << err.front();
    // A bad flag adds the pointer to --help; nothing else is written.
    EXPECT_EQ(err.size(), c.code == 2 && !c.script ? 2u : 1u) << r.err;
  }
}

// A damaged settings file: the game starts, reports it once, plays from the
// backup's progress and writes that progress back.
TEST(BadInput, DamagedSettingsFileKeepsTheBackupsProgress) {
  test::TempContent dir;
  dir.scene("s", minimal_scene);
  const std::string good = eng::SettingsStore::serialise({{"best_distance", 1520}, {"stored_coins", 40}});
  std::string damaged = good;
  damaged[damaged.find("40")] = '9';  // a flipped digit: the checksum no longer matches
  std::ofstream(dir.data() / "settings.kv.bak", std::ios::binary) << good;
  std::ofstream(dir.data() / "settings.kv", std::ios::binary) << damaged;
  const fs::path script = dir.data().parent_path() / "script.txt";
  std::ofstream(script) << "frames 2\ndump\nquit\n";

  const GameRun r = run_game(dir, "--scene s --verbose --script '" + script.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  int reports = 0;
  for (const auto& l : lines(r.err)) reports += l.find("is damaged (checksum mismatch)") != std::string::npos;
  EXPECT_EQ(reports, 1) << r.err;
  EXPECT_NE(r.out.find("\"stored_coins\":40"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;

  // The damaged file is kept aside and the recovered progress is on disk.
  EXPECT_EQ(slurp(dir.data() / "settings.kv.damaged-1"), damaged);
  const auto values = eng::SettingsStore::parse(slurp(dir.data() / "settings.kv"), nullptr);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("stored_coins"), 40);
  EXPECT_EQ(values->at("best_distance"), 1520);
}

}  // namespace
