// Bad inputs, end to end with the game binary: each gets one clear message (on
// standard error when it is fatal), a non-zero exit where fatal, never a crash
// and never lost progress.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "tests/support/TempContent.h"

namespace test {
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
                              "' --headless --content-dir '" +
                              dir.content().string() + "' --data-dir '" + dir.data().string() + "' " + args + " >'" +
                              out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  GameRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

const char* const minimal_scene = R"({"objects": [{"name": "A", "position": [1, 2]}]})";

// A scene whose one object holds a solid box: what spawn copies.
const char* const cone_scene =
    R"({"objects": [{"name": "Cone", "position": [0, 0], "components": [{"class": "BoxCollider", "size": [1, 1]}]}]})";

// `depth` nested arrays, as the value of a component's field.
std::string deeply_nested(int depth) {
  return R"({"objects": [{"name": "A", "components": [{"class": "Sprite", "size": )" + std::string(depth, '[') +
         std::string(depth, ']') + "}]}]}";
}

// `n` copies of one spawn line, as script lines or as a recording's events.
std::string spawn_lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "spawn Cone 0 0\n";
  return out;
}
std::string spawn_events(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += std::string(i ? ", " : "") + R"({"frame": 3, "kind": "command", "line": "spawn Cone 0 0"})";
  return out;
}

// A scene whose one object has one component of `cls` with the fields `fields`.
std::string one_component(const std::string& cls, const std::string& fields) {
  return R"({"objects": [{"name": "A", "components": [{"class": ")" + cls + "\", " + fields + "}]}]}";
}

std::string recording_with(const std::string& events, const std::string& end_frame = "60") {
  return R"({"seed": 1, "scene": "s", "settings": {}, "events": [)" + events + R"(], "end_frame": )" + end_frame + "}";
}

}  // namespace

// Every bad input through the real binary: one clear message, the exit status,
// and the player's progress still on disk afterwards.
TEST(BadInput, EachGetsOneClearMessage) {
  struct Case {
    const char* name;
    std::string scene;   // the scene "s"; empty for the minimal one
    std::string script;  // written to a file and passed with --script; empty for none
    std::string args;    // "{data}" and "{scratch}" stand for the data folder and a scratch folder
    int code;
    std::string message;  // the first line on standard error
    std::function<void(const fs::path& data, const fs::path& scratch)> setup = nullptr;
  };
  const auto rec = [](std::string text) {
    return [text](const fs::path&, const fs::path& scratch) { std::ofstream(scratch / "r.json") << text; };
  };
  const std::vector<Case> cases = {
      {"broken JSON", R"({"objects": [{"name": "A",)", "", "--scene s", 1, "s.json: not valid JSON"},
      {"unknown class", R"({"objects": [{"name": "A", "components": [{"class": "Rocket"}]}]})", "", "--scene s", 1,
       "s.json: object \"A\", class \"Rocket\": unknown class"},
      {"wrong type", R"({"objects": [{"name": "A", "rotation": "left"}]})", "", "--scene s", 1,
       "s.json: object \"A\", field \"rotation\": expected a number"},
      {"missing picture", R"({"objects": [{"name": "A", "components": [{"class": "Sprite", "picture": "nope.svg"}]}]})",
       "", "--scene s", 1, "picture \"nope.svg\" not found"},
      {"missing sound", R"({"objects": [{"name": "A", "components": [{"class": "AudioSource", "clip": "nope.ogg"}]}]})",
       "", "--scene s", 1, "sound \"nope.ogg\" not found"},
      {"missing scene", "", "", "--scene nowhere", 1, "nowhere.json: cannot open the scene file"},
      {"unknown flag", "", "", "--scene s --jump", 2, "kovan-cycling: unknown option \"--jump\""},
      {"bad script line", "", "wait 1\njump high\n", "--scene s", 2,
       "kovan-cycling: script line 2: unknown command \"jump\""},
      {"bad script value", "", "set stored_coins many\n", "--scene s", 2,
       "kovan-cycling: script line 1: set: \"many\" is not a 32-bit whole number"},
      // Numbers, on the command line and in scripts.
      {"seconds inf", "", "", "--scene s --seconds inf", 2, "--seconds needs a number of seconds from 0 to 86400"},
      {"seconds 1e308", "", "", "--scene s --seconds 1e308", 2, "not \"1e308\""},
      {"seconds nan", "", "", "--scene s --seconds nan", 2, "not \"nan\""},
      {"until with a word for a limit", "", "until scene \"1\" abc\n", "--scene s", 2,
       "script line 1: until: the time limit \"abc\" is not a number of seconds"},
      {"until limit 1e999", "", "until scene \"s\" 1e999\n", "--scene s", 2, "the time limit \"1e999\""},
      {"wait 1e999", "", "wait 1e999\n", "--scene s", 2, "script line 1: wait: \"1e999\" is not a number"},
      {"wait inf", "", "wait inf\n", "--scene s", 2, "script line 1: wait: \"inf\" is not a number"},
      {"spawn 1e39", cone_scene, "spawn Cone 1e39 0\n", "--scene s", 2,
       "script line 1: spawn: \"1e39\" is not a position"},
      {"spawn nan", cone_scene, "spawn Cone nan nan\n", "--scene s", 2, "spawn: \"nan\" is not a position"},
      {"spawn inf", cone_scene, "spawn Cone inf 0\n", "--scene s", 2, "spawn: \"inf\" is not a position"},
      {"NUL in a command", "", std::string("wait 1\nta\0p\n", 12), "--scene s", 2,
       "script line 2: unknown command \"ta\\x00p\""},
      // Files that are not scripts.
      {"script is a folder", "", "", "--scene s --script {scratch}", 2, "is a folder"},
      {"script from /dev/zero", "", "", "--scene s --script /dev/zero", 2, "is longer than 1048576 bytes"},
      {"script from /dev/urandom", "", "", "--scene s --script /dev/urandom", 2, "is longer than 1048576 bytes"},
      {"empty data folder", "", "", "--scene s --data-dir ''", 2, "--data-dir needs a folder"},
      // Recordings: what a replay runs passes the script checks first.
      {"replayed spawn 1e39", cone_scene, "", "--replay {scratch}/r.json", 2,
       "event 1: script line 1: spawn: \"1e39\" is not a position",
       rec(recording_with(R"({"frame": 3, "kind": "command", "line": "spawn Cone 1e39 0"})"))},
      {"replayed wait inf", "", "", "--replay {scratch}/r.json", 2, "event 1: script line 1: wait: \"inf\"",
       rec(recording_with(R"({"frame": 3, "kind": "command", "line": "wait inf"})"))},
      {"replayed two commands", "", "", "--replay {scratch}/r.json", 2, "\"line\" must hold one command",
       rec(recording_with(R"({"frame": 3, "kind": "command", "line": "tap\ntap"})"))},
      {"recording end frame 1e308", "", "", "--replay {scratch}/r.json", 2, "\"end_frame\" must be",
       rec(recording_with("", "1e308"))},
      {"recording pointer 1e39", "", "", "--replay {scratch}/r.json", 2, "the pointer at 1e+39, 0.0 is out of range",
       rec(recording_with(R"({"frame": 3, "kind": "pointer", "x": 1e39, "y": 0.0})"))},
      {"recording frame -1", "", "", "--replay {scratch}/r.json", 2, "event 1: \"frame\" -1 must be",
       rec(recording_with(R"({"frame": -1, "kind": "tap"})"))},
      {"recording nested 100000 deep", "", "", "--replay {scratch}/r.json", 2, "nested deeper than 64 levels",
       rec(std::string(100000, '[') + std::string(100000, ']'))},
      {"recording is a folder", "", "", "--replay {scratch}", 2, "not a regular file"},
      // A recording holds inputs and the commands a session notes, nothing that
      // writes files or runs frames of its own, and stays within its frames.
      {"replayed screenshot", "", "", "--replay {scratch}/r.json", 2,
       "event 1: a recording holds no \"screenshot\" command",
       [](const fs::path&, const fs::path& scratch) {
         std::ofstream(scratch / "r.json") << recording_with(R"({"frame": 3, "kind": "command", "line": "screenshot )" +
                                                             (scratch / "owned.png").string() + "\"}");
       }},
      {"replayed wait 86400", "", "", "--replay {scratch}/r.json", 2, "a recording holds no \"wait\" command",
       rec(recording_with(R"({"frame": 3, "kind": "command", "line": "wait 86400"})"))},
      {"replayed until 86400", "", "", "--replay {scratch}/r.json", 2, "a recording holds no \"until\" command",
       rec(recording_with(R"({"frame": 3, "kind": "command", "line": "until scene \"x\" 86400"})"))},
      {"replayed dump", "", "", "--replay {scratch}/r.json", 2, "a recording holds no \"dump\" command",
       rec(recording_with(R"({"frame": 3, "kind": "command", "line": "dump"})"))},
      {"recording scene outside the content", "", "", "--replay {scratch}/r.json", 2,
       "\"scene\" \"../../../etc/passwd\" is not a scene of the content (s)",
       rec(R"({"seed": 1, "scene": "../../../etc/passwd", "end_frame": 60})")},
      {"recording scene of no file", "", "", "--replay {scratch}/r.json", 2, "\"scene\" \"Homepage\" is not a scene",
       rec(R"({"seed": 1, "scene": "Homepage", "end_frame": 60})")},
      {"recording event after its end", "", "", "--replay {scratch}/r.json", 2,
       "event 2: frame 61 is after \"end_frame\" 60",
       rec(recording_with(R"({"frame": 3, "kind": "tap"}, {"frame": 61, "kind": "tap"})"))},
      {"recording of 257 copies", cone_scene, "", "--replay {scratch}/r.json", 2,
       "event 257: a recording copies at most 256 objects (spawn)", rec(recording_with(spawn_events(257)))},
      {"script of 257 copies", cone_scene, spawn_lines(257), "--scene s", 2,
       "script line 257: a script copies at most 256 objects (spawn)"},
      {"scene name that climbs out", "", "", "--scene ../content/scenes/s", 1,
       "scene \"../content/scenes/s\": not a scene name"},
      // Scene values the game could not run with.
      {"scene nested 100000 deep", deeply_nested(100000), "", "--scene s", 1, "s.json: nested deeper than 64 levels"},
      {"collider of 1e30",
       R"({"objects": [{"name": "A", "components": [{"class": "BoxCollider", "size": [1e30, 1]}]}]})", "", "--scene s",
       1, "field \"size\": 1e+30 is out of range"},
      {"position nan-like 1e39", R"({"objects": [{"name": "A", "position": [1e39, 0]}]})", "", "--scene s", 1,
       "field \"position\": 1e+39 is out of range"},
      {"NUL in an object's name", R"({"objects": [{"name": "A\u0000B", "rotation": "left"}]})", "", "--scene s", 1,
       "object \"A\\x00B\", field \"rotation\": expected a number"},
      {"rotation 1e300", R"({"objects": [{"name": "A", "rotation": 1e300}]})", "", "--scene s", 1,
       "field \"rotation\": 1e+300 is out of range"},
      // Sizes, counts and periods the game's work grows with.
      {"negative sprite size", one_component("Sprite", R"("size": [-9000, -9000])"), "", "--scene s", 1,
       "object \"A\", class \"Sprite\", field \"size\": -9000 is out of range (0 to 1000)"},
      {"sprite of 2 km", one_component("Sprite", R"("size": [1, 2000])"), "", "--scene s", 1,
       "field \"size\": 2000 is out of range (0 to 1000)"},
      {"tile period 1e-6", one_component("Sprite", R"("tile_period": 1e-6, "tile_width": 40)"), "", "--scene s", 1,
       "field \"tile_period\": 1e-06 is out of range (0 or 0.5 to 10000)"},
      {"particle rate 1e6", one_component("ParticleEmitter", R"("rate": 1e6)"), "", "--scene s", 1,
       "class \"ParticleEmitter\", field \"rate\": 1e+06 is out of range (0 to 1000)"},
      {"particle lifetime of a day", one_component("ParticleEmitter", R"("lifetime": 86400)"), "", "--scene s", 1,
       "field \"lifetime\": 86400 is out of range (0 to 10)"},
      {"font size 1e5", one_component("TextLabel", R"("font_size": 1e5)"), "", "--scene s", 1,
       "class \"TextLabel\", field \"font_size\": 100000 is out of range (0 to 720)"},
      {"circle radius 1e6", one_component("CircleCollider", R"("radius": 1e6)"), "", "--scene s", 1,
       "field \"radius\": 1e+06 is out of range (0 to 10000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempContent dir;
    const fs::path scratch = dir.data().parent_path() / "scratch";
    fs::create_directories(scratch);
    dir.scene("s", c.scene.empty() ? minimal_scene : c.scene);
    // The player's progress, which no bad input may lose.
    const std::string progress = eng::SettingsStore::serialise({{"HighestDistance", 1520}, {"stored_coins", 40}});
    std::ofstream(dir.data() / "settings.kv", std::ios::binary) << progress;
    if (c.setup) c.setup(dir.data(), scratch);
    std::string args = c.args;
    for (std::size_t at; (at = args.find("{scratch}")) != std::string::npos;) args.replace(at, 9, scratch.string());
    if (!c.script.empty()) {
      const fs::path script = scratch / "script.txt";
      std::ofstream(script, std::ios::binary) << c.script;
      args += " --script '" + script.string() + "'";
    }
    const GameRun r = run_game(dir, args);
    EXPECT_EQ(r.code, c.code) << r.err;
    const auto err = lines(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_NE(err.front().find(c.message), std::string::npos) << err.front();
    EXPECT_EQ(err.front().rfind("kovan-cycling: ", 0), 0u) << err.front();
    EXPECT_EQ(err.front().find('\0'), std::string::npos);
    EXPECT_LT(err.front().size(), 600u);
    // A bad flag adds the pointer to --help; nothing else is written.
    EXPECT_EQ(err.size(), c.code == 2 && err.back().find("--help") != std::string::npos ? 2u : 1u) << r.err;
    const auto values = eng::SettingsStore::parse(slurp(dir.data() / "settings.kv"), nullptr);
    ASSERT_TRUE(values) << "the progress file is gone or damaged";
    EXPECT_EQ(values->at("stored_coins"), 40);
    EXPECT_EQ(values->at("HighestDistance"), 1520);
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

// Progress that cannot reach the disk (here the data folder's place is taken
// by a file, so nothing can be created in it): the game plays on, and at exit
// one line names every value that was not saved and the exit status is 3.
TEST(BadInput, UnsavedProgressIsNamedAtExit) {
  test::TempContent dir;
  dir.scene("s", minimal_scene);
  const fs::path blocked = dir.data() / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  const fs::path script = dir.data().parent_path() / "script.txt";
  std::ofstream(script) << "set stored_coins 7\nset sound 3\nframes 2\nquit\n";
  const GameRun r = run_game(dir, "--scene s --data-dir '" + blocked.string() + "' --script '" + script.string() + "'");
  EXPECT_EQ(r.code, 3) << r.err;
  const auto err = lines(r.err);
  ASSERT_EQ(err.size(), 1u) << r.err;
  EXPECT_EQ(err[0].rfind("kovan-cycling: settings could not be saved to ", 0), 0u) << err[0];
  EXPECT_NE(err[0].find("not saved: sound=3, stored_coins=7"), std::string::npos) << err[0];
  EXPECT_EQ(slurp(blocked), "a file, not a folder");
}

// A settings file that is a FIFO: the game starts at once instead of waiting
// for a writer, says so, and plays from the backup.
TEST(BadInput, FifoSettingsFileDoesNotHang) {
  test::TempContent dir;
  dir.scene("s", minimal_scene);
  std::ofstream(dir.data() / "settings.kv.bak", std::ios::binary)
      << eng::SettingsStore::serialise({{"stored_coins", 40}});
  ASSERT_EQ(::mkfifo((dir.data() / "settings.kv").c_str(), 0644), 0);
  const fs::path script = dir.data().parent_path() / "script.txt";
  std::ofstream(script) << "frames 2\ndump\nquit\n";
  const GameRun r = run_game(dir, "--scene s --verbose --script '" + script.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("is damaged (unreadable: not a regular file)"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"stored_coins\":40"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_fifo(dir.data() / "settings.kv.damaged-1"));
}

}  // namespace test

namespace test {

// What the machine around the game lacks: a usable TMPDIR, a display, a sound
// device. The game says so in one line and stops, or plays on without it.
TEST(BadInput, UnusableEnvironment) {
  struct Case {
    const char* name;
    std::string env;      // before the binary, as `env` takes it
    std::string args;     // {content}, {data} and {scratch} stand for the folders
    int code;             // 124: still running when `timeout` ended it
    std::string message;  // the one line on standard error; empty for none
  };
  const std::string replay = "--headless --replay {scratch}/r.json --script {scratch}/dump.txt";
  const std::vector<Case> cases = {
      {"TMPDIR missing", "TMPDIR=/nonexistent/kc", replay, 0, ""},
      {"TMPDIR a file", "TMPDIR=/etc/hostname", replay, 0, ""},
      {"TMPDIR empty", "TMPDIR=", replay, 0, ""},
      {"no display", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy", "", 1,
       "kovan-cycling: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"},
      {"no sound device", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=nowhere", "--scene s", 124,
       "audio: cannot start SDL audio, playing silently"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempContent dir;
    const fs::path scratch = dir.data().parent_path() / "scratch";
    fs::create_directories(scratch);
    dir.scene("s", minimal_scene);
    std::ofstream(scratch / "r.json") << recording_with(R"({"frame": 3, "kind": "tap"})");
    std::ofstream(scratch / "dump.txt") << "dump\n";
    std::string args = "--content-dir '" + dir.content().string() + "' --data-dir '" + dir.data().string() + "' " +
                       (c.args.empty() ? "--scene s" : c.args);
    for (std::size_t at; (at = args.find("{scratch}")) != std::string::npos;) args.replace(at, 9, scratch.string());
    const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
    const std::string command = "timeout -s TERM 4 env " + c.env + " '" KC_GAME_BINARY "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << slurp(err);
    std::vector<std::string> said;
    for (const auto& l : lines(slurp(err)))
      if (c.code != 124 || l.find("audio") != std::string::npos) said.push_back(l);
    if (c.message.empty()) {
      EXPECT_TRUE(said.empty()) << slurp(err);
      EXPECT_NE(slurp(out).find("\"scene\":\"s\""), std::string::npos) << "the replay ran";
      continue;
    }
    ASSERT_EQ(said.size(), 1u) << slurp(err);
    EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
  }
}

}  // namespace test
