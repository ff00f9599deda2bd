// The program end to end in headless mode: a script drives it, `dump` prints
// JSON, bad command lines and scripts get one message and a non-zero exit.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

using Result = test::GameResult;

// Runs the whole game through run_game with a command line and a script, then checks the exit
// code, the error text and the JSON that dump printed. The helper here wraps plain output in a
// GameResult to reuse its dump parsing. Settings live in the data directory, so each test makes
// its own and runs that share one see each other's values.
std::vector<nlohmann::json> dumps(const std::string& out) {
  test::GameResult r;
  r.out = out;
  return r.dumps();
}

}  // namespace

TEST(Automation, DumpShowsTheScene) {
  test::TempContent dir;
  const std::string args = "--headless --scene sandbox --data-dir " + dir.data().string() + " --script -";
  const Result r = run_game(args, "set stored_coins 42\nwait 0.5\nspawn Spark 1 2\nframes 1\ndump\n", dir.data());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = dumps(r.out);
  ASSERT_EQ(d.size(), 1u);
  const auto& j = d[0];
  EXPECT_EQ(j["scene"], "sandbox");
  // At 60 frames a second, wait 0.5 takes 30 frames and frames 1 adds one more, so the time below
  // is 31/60, about 0.517 s.
  EXPECT_EQ(j["frame"], 31);
  EXPECT_NEAR(j["time"].get<double>(), 31.0 / 60, 1e-4);
  EXPECT_EQ(j["time_scale"], 1.0);
  EXPECT_EQ(j["settings"]["stored_coins"], 42);
  EXPECT_EQ(j["tags"]["marker"], 2);  // Marker and the copy; not the hidden one nor the template
  EXPECT_EQ(j["objects"]["Title"]["text"], "Sandbox");
  EXPECT_EQ(j["objects"]["Hidden"]["active"], false);
  // The object under this name is still inactive after the spawn command.
  EXPECT_EQ(j["objects"]["Spark"]["active"], false);
  EXPECT_FLOAT_EQ(j["objects"]["Marker"]["x"].get<float>(), 2);
  EXPECT_TRUE(j["buttons"].is_array());
  EXPECT_TRUE(j["sounds"].is_array());
  EXPECT_TRUE(j["log"].is_array());
}

TEST(Automation, SettingsPersistAcrossRuns) {
  test::TempContent dir;
  const std::string args = "--headless --scene sandbox --data-dir " + dir.data().string() + " --script -";
  // The script only sets the value and ends, so it must be stored by the time the program exits.
  // The second run uses the same arguments and reads it back from the same directory.
  ASSERT_EQ(run_game(args, "set HelpCounter 2\n", dir.data()).code, 0);
  const Result r = run_game(args, "dump\n", dir.data());
  ASSERT_EQ(r.code, 0) << r.err;
  // at(0) throws when nothing was dumped, where [0] on an empty vector would be undefined.
  EXPECT_EQ(dumps(r.out).at(0)["settings"]["HelpCounter"], 2);
}

TEST(Automation, BadInputGetsOneMessageAndNonZeroExit) {
  test::TempContent dir;
  const std::string base = "--headless --data-dir " + dir.data().string();
  struct Case {
    std::string args, script, message;
  };
  const Case cases[] = {
      {base + " --bogus", "", "unknown option \"--bogus\""},
      {base + " --seed", "", "--seed needs a whole number"},
      {base + " --scene sandbox --script -", "wait 1\nfly away\n", "script line 2: unknown command \"fly\""},
      {base + " --scene nowhere --script -", "", "cannot open the scene file"},
      {base + " --scene sandbox --script -", "until scene \"other\" 0.1\n",
       "not reached after 0.1 s; last value \"sandbox\""},
      {base + " --scene sandbox --script -", "click Nobody.Nothing\n", "no active button with the action"},
  };
  for (const auto& c : cases) {
    const Result r = run_game(c.args, c.script, dir.data());
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace test
