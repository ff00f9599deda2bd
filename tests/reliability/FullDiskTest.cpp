// Outputs on a disk that cannot take them, through the game binary: a
// recording or a screenshot that cannot be written whole leaves the file it
// would replace as it was and no half-written file, and the game exits
// non-zero with one line. The full disk is the process's file size limit
// (writes past it fail as they do on a full disk, for any user) or /dev/full.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/LogAndFiles.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

namespace fs = std::filesystem;

struct GameRun {
  int code = -1;
  std::string err;
};

// Runs the game headless on `dir` with a script; at most `limit` bytes per
// file it writes (0: no limit).
GameRun run_game(const TempContent& dir, const std::string& script, std::vector<std::string> args, rlim_t limit) {
  const fs::path script_file = dir.data().parent_path() / "script.txt";
  const fs::path err_file = dir.data().parent_path() / "stderr.txt";
  std::ofstream(script_file) << script;
  std::vector<std::string> all = {KC_GAME_BINARY,  "--headless",           "--scene",    "s",
                                  "--content-dir", dir.content().string(), "--data-dir", dir.data().string(),
                                  "--script",      script_file.string()};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (limit > 0) {
      // A write past the limit fails with EFBIG instead of stopping the process.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  GameRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = slurp(err_file);
  return r;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool temporaries_beside(const fs::path& file) {
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind(file.filename().string() + ".tmp", 0) == 0) return true;
  return false;
}

}  // namespace

TEST(FullDisk, OutputsAreWrittenWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::string script;
    const char* record;  // --record's file name in the scratch folder, or nullptr
    const char* output;  // the file the session would replace (in the scratch folder), or an absolute path
    rlim_t limit;
    std::string message;  // in the one line on standard error
  };
  const std::vector<Case> cases = {
      {"a long recording over a good one on a full disk", repeat("tap\nframes 1\n", 400), "rec.json", "rec.json", 8192,
       "cannot write the recording \"{scratch}/rec.json\": writing: File too large"},
      {"a screenshot over an older one on a full disk", "screenshot {scratch}/shot.png 3840 2160\n", nullptr,
       "shot.png", 8192, "screenshot: cannot write \"{scratch}/shot.png\": writing: File too large"},
      {"a screenshot into /dev/full", "screenshot /dev/full\n", nullptr, "/dev/full", 0,
       "screenshot: cannot write \"/dev/full\": not a regular file"},
      {"a recording into /dev/full", "tap\nframes 1\n", "/dev/full", "/dev/full", 0,
       "cannot write the recording \"/dev/full\": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempContent dir;
    dir.scene("s", R"({"objects": [{"name": "A", "position": [1, 2]}]})");
    const fs::path scratch = dir.data().parent_path() / "scratch";
    fs::create_directories(scratch);
    const auto in_scratch = [&](std::string s) {
      for (std::size_t at; (at = s.find("{scratch}")) != std::string::npos;) s.replace(at, 9, scratch.string());
      return s;
    };
    const fs::path output = c.output[0] == '/' ? fs::path(c.output) : scratch / c.output;
    std::string before;
    if (c.output[0] != '/') {
      std::ofstream(output) << "an older file that must survive";
      before = slurp(output);
    }
    std::vector<std::string> args;
    if (c.record) args = {"--record", c.record[0] == '/' ? c.record : (scratch / c.record).string()};

    const GameRun r = run_game(dir, in_scratch(c.script), args, c.limit);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.err.rfind("kovan-cycling: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(in_scratch(c.message)), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    if (c.output[0] != '/') {
      EXPECT_EQ(slurp(output), before);
      EXPECT_FALSE(temporaries_beside(output));
    } else {
      EXPECT_TRUE(fs::is_character_file(output));
    }
  }
}

}  // namespace test
